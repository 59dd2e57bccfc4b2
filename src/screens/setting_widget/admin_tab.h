#pragma once

#include <QWidget>

#include <vector>

class AdminTabState;
class QPushButton;
class QScrollArea;

// The Admin tab: a row of chips, one per section, and a card with the panel
// of the selected one. Another chip discards the shown panel with its state.
class AdminTab : public QWidget {
    Q_OBJECT
public:
    explicit AdminTab(QWidget* parent = nullptr);

    AdminTabState* state() const { return m_state; }
    // The panel shown.
    QWidget* panel() const { return m_panel; }
    // Presses a chip by its label.
    void selectChip(const QString& label);

private:
    // The selected section's panel, built anew.
    QWidget* widgets(int index);
    void showSelected();

    AdminTabState* m_state;
    std::vector<QPushButton*> m_chips;
    QScrollArea* m_card;
    QWidget* m_panel = nullptr;
};
