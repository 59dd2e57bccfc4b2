#pragma once

#include <QWidget>

#include <vector>

class OrderListBody;
class QGridLayout;
class RunningOrderCard;
class RunningOrdersPageState;
class TicketPrinter;

// The held orders as cards: reopen, settle, delete after the password, view
// with its two prints, and the shipping sheet. Its state holds every rule.
class RunningOrdersPage : public QWidget {
    Q_OBJECT
public:
    // Without a state, one on `printer` (the saved printers when none).
    explicit RunningOrdersPage(RunningOrdersPageState* state = nullptr, QWidget* parent = nullptr, TicketPrinter* printer = nullptr);

    RunningOrdersPageState& state() const { return *m_state; }
    const std::vector<RunningOrderCard*>& cards() const { return m_cards; }

    static void registerRoute();

signals:
    // The cards of the latest list are laid out.
    void cardsShown();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void showState();
    void buildCards();
    void layoutCards();
    void showOrderDetails(const RunningOrderCard* card);
    void showShippingStatus(const RunningOrderCard* card);
    void askDelete(const RunningOrderCard* card);

    RunningOrdersPageState* m_state;
    OrderListBody* m_body;
    QWidget* m_grid;
    QGridLayout* m_gridLayout;
    std::vector<RunningOrderCard*> m_cards;
    int m_columns = 0;
};
