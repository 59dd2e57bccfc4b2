#pragma once

#include "screens/kitchen_display/arrival_popup.h"
#include "state/kitchen_display/order_card_state.h"

#include <QPointer>
#include <QWidget>

#include <optional>
#include <vector>

class KitchenDisplayPageState;
class MasonryLayout;
class OrderCard;
class QFrame;
class QLabel;
class QScrollArea;
class QSlider;
class QStackedWidget;

// The kitchen display: every held order as a card in adjustable columns,
// reloaded by its button or by pulling the list down; opened with a
// received notification, it shows that in an arrival pop-up.
class KitchenDisplayPage : public QWidget {
    Q_OBJECT
public:
    KitchenDisplayPage(std::optional<QString> title, std::optional<QString> message,
                       OrderCardState::Collaborators cards = production(), QWidget* parent = nullptr);
    // The same with the held orders read by the given function.
    KitchenDisplayPage(std::optional<QString> title, std::optional<QString> message,
                       OrderCardState::Collaborators cards, KitchenDisplayPageState* state,
                       QWidget* parent = nullptr);
    ~KitchenDisplayPage() override;

    KitchenDisplayPageState* state() const { return m_state; }
    // The cards built so far, in the order of the held orders: those in view
    // and half a screen below it; the others are built as they scroll in.
    std::vector<OrderCard*> cards() const;
    // No card's rows are loading and no building pass is due: the page has
    // settled until the next scroll, resize or load.
    bool isIdle() const;
    MasonryLayout* grid() const { return m_grid; }
    QSlider* columnsSlider() const { return m_columns; }
    QSlider* fontSlider() const { return m_font; }
    QScrollArea* scrollArea() const { return m_scroll; }
    // The pop-up this display showed, while it is there.
    ArrivalPopup* popup() const { return m_popup; }
    // Pulling the list down past its top: reloads with its own indicator.
    void pullToRefresh();
    bool isPullRefreshing() const { return m_pulling; }
    // A display already open takes a new notification: it reloads the held
    // orders and shows the title and message as one opened with them does,
    // its pop-up in place of the one it may still show.
    void refreshInPlace(std::optional<QString> title, std::optional<QString> message);

    // The card calls and the waiter sender the program uses.
    static OrderCardState::Collaborators production();
    static void registerRoute();

signals:
    // A load ran to its end (whichever started it).
    void ordersShown();
    // A building pass found every card it needs built and shown with its rows.
    void settled();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();
    void showOrders();
    void showSettings();
    QCoro::Task<void> refresh(bool pulled);
    // Builds the cards whose places are in or near the view, after the
    // current event (a scroll, a resize, a placement or a card's rows) is done.
    void scheduleBuild();
    void buildVisibleCards();
    void buildCard(size_t index);
    bool rowsLoading() const;
    // The arrival pop-up, when both title and message are given.
    void showArrival();

    std::optional<QString> m_title;
    std::optional<QString> m_message;
    OrderCardState::Collaborators m_with;
    KitchenDisplayPageState* m_state;
    QStackedWidget* m_body = nullptr;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_gridHost = nullptr;
    MasonryLayout* m_grid = nullptr;
    QFrame* m_settings = nullptr;
    QSlider* m_columns = nullptr;
    QLabel* m_columnsValue = nullptr;
    QSlider* m_font = nullptr;
    QLabel* m_fontValue = nullptr;
    QLabel* m_pullIndicator = nullptr;
    // Per held order, its card once built.
    std::vector<OrderCard*> m_places;
    bool m_buildScheduled = false;
    QPointer<ArrivalPopup> m_popup;
    bool m_firstShown = false;
    bool m_pulling = false;
    int m_dragStartY = -1;
};
