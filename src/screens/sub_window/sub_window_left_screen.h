#pragma once

#include <QWidget>

class QLabel;
class QStackedLayout;
class QTableWidget;
class SubWindowLeftScreenState;

// The customer window's invoice pane: filled by the window's "payData"
// method call, empty until then. (It shows on the right of the window.)
class SubWindowLeftScreen : public QWidget {
    Q_OBJECT
public:
    // Installs this pane as the method handler of the window `windowId`.
    explicit SubWindowLeftScreen(int windowId, QWidget* parent = nullptr);
    ~SubWindowLeftScreen() override;

    SubWindowLeftScreenState& state() const { return *m_state; }

private:
    void build();

    int m_windowId;
    int m_handlerToken;
    SubWindowLeftScreenState* m_state;
    QStackedLayout* m_body;
    QLabel* m_empty;
    QWidget* m_invoice;
    QTableWidget* m_table;
    QLabel* m_subTotal;
};
