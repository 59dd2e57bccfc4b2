#pragma once

#include <QWidget>

class LoadBackendDataScreenState;
class QHBoxLayout;
class QPushButton;
class QVBoxLayout;

// The load-data screen: a row of chips, one per tab the user may see, over a
// card holding the selected tab. Only that tab lives: a chip builds its tab
// afresh, which reads its records again.
class LoadBackendDataScreen : public QWidget {
    Q_OBJECT
public:
    explicit LoadBackendDataScreen(QWidget* parent = nullptr);

    LoadBackendDataScreenState* state() const { return m_state; }
    // The chips in order, each named by its title.
    QList<QPushButton*> chips() const { return m_chips; }
    // The selected tab's control; null when every tab is hidden.
    QWidget* currentTab() const { return m_tab; }

    // Registers the route through which the navigator builds this screen.
    static void registerRoute();

private:
    void showSelected();

    LoadBackendDataScreenState* m_state;
    QList<QPushButton*> m_chips;
    QVBoxLayout* m_card;
    QWidget* m_tab = nullptr;
};
