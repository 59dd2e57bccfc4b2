#include "screens/kitchen_display/kitchen_display_page.h"

#include "controller/sell_controller.h"
#include "cpu_time.h"
#include "fake_kitchen_calls.h"
#include "fake_timers.h"
#include "helpers/settings.h"
#include "helpers/settings_keys.h"
#include "helpers/timers.h"
#include "kitchen_fixture.h"
#include "load_margin.h"
#include "pos_test.h"
#include "process_memory.h"
#include "recording_shell_events.h"
#include "sanitizer_build.h"
#include "screens/app_navigator.h"
#include "screens/kitchen_display/arrival_popup.h"
#include "screens/kitchen_display/drawn_text_label.h"
#include "screens/kitchen_display/masonry_layout.h"
#include "screens/kitchen_display/order_card.h"
#include "screens/kitchen_display/ringing_bell.h"
#include "state/kitchen_display/kitchen_display_page_state.h"
#include "window_sizes.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSequentialAnimationGroup>
#include <QSignalSpy>
#include <QSlider>
#include <QStackedWidget>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTextLayout>
#include <QToolButton>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <limits>
#include <numeric>
#include <set>
#include <stdexcept>
#include <string>

class KitchenDisplayPageTest : public PosTest {
protected:
    void SetUp() override {
        PosTest::SetUp();
        ShellEvents::install(&m_shell);
        m_saved = Timers::durations();
        Timers::durations().arrivalShakeGapMs = 20;
        Timers::durations().bellRockMs = 60;
        seedKitchenCatalogue(4);
        m_calls = std::make_shared<FakeOrderCardCalls>();
        m_window = std::make_unique<QWidget>();
        m_window->resize(1200, 800);
    }
    void TearDown() override {
        m_window.reset();
        m_timers.reset();
        Timers::durations() = m_saved;
        ShellEvents::uninstall(&m_shell);
        PosTest::TearDown();
    }

    // A display over the store's held sales (or the given loader), shown in the window.
    KitchenDisplayPage*
    display(std::optional<QString> title = std::nullopt, std::optional<QString> message = std::nullopt,
            KitchenDisplayPageState::HeldOrders held = KitchenDisplayPageState::sellController()) {
        auto* page = new KitchenDisplayPage(title, message, {m_calls, m_senders.factory()},
                                            new KitchenDisplayPageState(std::move(held)), m_window.get());
        page->resize(m_window->size());
        m_window->show();
        page->show();
        EXPECT_TRUE(QTest::qWaitFor([page] { return !page->state()->isLoading(); }));
        return page;
    }
    static bool cardsLoaded(KitchenDisplayPage* page) {
        for (OrderCard* card : page->cards())
            if (!card->state()->rows())
                return false;
        return true;
    }
    template <typename W> static W* named(QWidget* in, const QString& name) {
        return in->findChild<W*>(name);
    }

    // The pop-up's time and its shakes' starts pass only as the test moves
    // them on, for the tests that install it; its animations run on Qt's.
    void holdPopupTime() { m_timers.emplace(m_clock); }

    RecordingShellEvents m_shell;
    Timers::Durations m_saved;
    FakeClock m_clock{DateTime::fromLocal(2024, 5, 1, 12, 0, 0)};
    std::optional<FakeTimers> m_timers;
    std::shared_ptr<FakeOrderCardCalls> m_calls;
    RecordingWaiterSenders m_senders;
    std::unique_ptr<QWidget> m_window;
};

TEST_F(KitchenDisplayPageTest, EmptyStateThenCardsInMasonryColumnsNewestFirst) {
    KitchenDisplayPage* page = display();
    auto* body = page->findChild<QStackedWidget*>();
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->currentWidget()->objectName(), "EmptyState");

    const auto ids = storeHeldSales({heldSale({1}), heldSale({1, 2, 3}), heldSale({4})});
    named<QToolButton>(page, "Refresh Orders")->click();
    EXPECT_TRUE(QTest::qWaitFor([&] { return page->cards().size() == 3 && cardsLoaded(page); }));
    EXPECT_NE(body->currentWidget()->objectName(), "EmptyState");
    EXPECT_EQ(page->cards()[0]->objectName().toLongLong(), ids[2]);
    EXPECT_EQ(page->cards()[2]->objectName().toLongLong(), ids[0]);
    QApplication::processEvents();
    // Three columns: the first three cards start on the top row, 15 px in.
    EXPECT_EQ(page->cards()[0]->geometry().top(), MasonryLayout::gap);
    EXPECT_EQ(page->cards()[0]->geometry().left(), MasonryLayout::gap);
    EXPECT_EQ(page->cards()[1]->geometry().top(), MasonryLayout::gap);
    EXPECT_GT(page->cards()[1]->geometry().left(), page->cards()[0]->geometry().right() + 14);
}

TEST_F(KitchenDisplayPageTest, CardsBuiltTogetherReadTheStoreTogether) {
    storeHeldSales({heldSale({1, 2}), heldSale({3}), heldSale({4, 9}), heldSale({2})});
    KitchenDisplayPage* page = display();
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->cards().size() == 4 && cardsLoaded(page); }));
    // The top row's three cards are built together; the fourth goes below
    // the shortest of them, known once they show their rows: one read of
    // each kind per row of cards built.
    EXPECT_EQ(m_calls->tableReads, 2);
    EXPECT_EQ(m_calls->serviceReads, 2);
    EXPECT_EQ(m_calls->catalogueReads, 2) << "the names do not reload rows";
    EXPECT_EQ(m_calls->productReads, m_calls->catalogueReads) << "no read per line";
    std::vector<std::string> names;
    for (const OrderCardState::Row& row : *page->cards()[1]->state()->rows())
        names.push_back(row.name);
    EXPECT_EQ(names, (std::vector<std::string>{"Product 4 - Regular"}));
    EXPECT_EQ(page->cards()[0]->state()->rows()->at(0).name, "Product 2 - Regular");
    for (OrderCard* card : page->cards())
        EXPECT_EQ(card->state()->tableName(7), "Patio");

    // A change reloads its own card only.
    const int reads = m_calls->catalogueReads;
    OrderCard* card = page->cards()[3];
    runTask(card->state()->_updateStatus(card->state()->order().products[1].id, ProductStatus::hold));
    ASSERT_TRUE(QTest::qWaitFor([&] { return cardsLoaded(page); }));
    EXPECT_EQ(m_calls->catalogueReads, reads + 1);
    EXPECT_EQ(card->state()->rows()->at(1).kitchenStatus, "hold");
}

TEST_F(KitchenDisplayPageTest, RefreshKeepsCardsWhoseSaleKeepsItsPlace) {
    Settings::instance().setString(SettingsKeys::waiterIpAddress, "");
    storeHeldSales({heldSale({1}), heldSale({3})});
    KitchenDisplayPage* page = display();
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->cards().size() == 2 && cardsLoaded(page); }));
    OrderCard* newest = page->cards()[0];
    const long long line = newest->state()->order().products[0].id;
    QWidget* row = named<QWidget>(newest, QString::number(line));
    ASSERT_NE(row, nullptr);
    named<QToolButton>(row, "HoldResume")->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return newest->state()->statusOf(line) == ProductStatus::hold; }));

    // A newer sale pushes both down one place: position 0 gets a fresh card,
    // position 1 now holds what was at 0 (another sale), so it is fresh too.
    storeHeldSales({heldSale({2})});
    page->pullToRefresh();
    EXPECT_TRUE(page->isPullRefreshing());
    EXPECT_TRUE(named<QLabel>(page, "PullIndicator")->isVisibleTo(page));
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->cards().size() == 3 && !page->isPullRefreshing(); }));
    EXPECT_FALSE(named<QLabel>(page, "PullIndicator")->isVisibleTo(page));
    EXPECT_NE(page->cards()[1], newest);
    EXPECT_EQ(page->cards()[1]->state()->statusOf(line), ProductStatus::waiting)
        << "read from the store again";

    // Same sales at the same places: cards and their states stay.
    OrderCard* kept = page->cards()[1];
    runTask(kept->state()->_updateStatus(line, ProductStatus::preparing));
    named<QToolButton>(page, "Refresh Orders")->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return cardsLoaded(page); }));
    EXPECT_EQ(page->cards()[1], kept);
    EXPECT_EQ(kept->state()->statusOf(line), ProductStatus::preparing);
}

TEST_F(KitchenDisplayPageTest, CardsInViewComeFirstTheRestAsTheyScrollIn) {
    Settings::instance().setString(SettingsKeys::waiterIpAddress, "");
    std::vector<SellModel> sales(24, heldSale({1, 2, 3}));
    const auto ids = storeHeldSales(sales);
    KitchenDisplayPage* page = display();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !page->cards().empty() && cardsLoaded(page); }));
    const size_t first = page->cards().size();
    EXPECT_LT(first, ids.size()) << "only the cards in and near the view";
    for (size_t i = 0; i < first; ++i)
        EXPECT_EQ(page->cards()[i]->saleId(), ids[ids.size() - 1 - i]) << "newest first, from the top";

    // Settings changed before the rest are built reach them too.
    page->state()->setColumnSlider(2);
    page->state()->setFontSize(20);
    QScrollBar* bar = page->scrollArea()->verticalScrollBar();
    // Half a screen at a time, as a cook scrolls.
    for (int turn = 0; turn < 200 && page->cards().size() < ids.size(); ++turn) {
        bar->setValue(std::min(bar->maximum(), bar->value() + bar->pageStep() / 2));
        QTest::qWait(10);
    }
    ASSERT_EQ(page->cards().size(), ids.size());
    OrderCard* last = page->cards().back();
    EXPECT_EQ(last->saleId(), ids.front());
    EXPECT_EQ(named<QLabel>(last, "OrderNumber")->font().pointSizeF(), 24.0);
    QApplication::processEvents();
    EXPECT_EQ(page->grid()->columnCount(), 2);
    EXPECT_EQ(last->geometry().width(), page->cards()[0]->geometry().width());

    // A card built late keeps its state across a refresh like the others.
    ASSERT_TRUE(QTest::qWaitFor([&] { return cardsLoaded(page); }));
    const long long line = last->state()->order().products[2].id;
    runTask(last->state()->_updateStatus(line, ProductStatus::hold));
    named<QToolButton>(page, "Refresh Orders")->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return cardsLoaded(page); }));
    EXPECT_EQ(page->cards().back(), last);
    EXPECT_EQ(last->state()->statusOf(line), ProductStatus::hold);
}

// Cards of different heights: while their rows load each shows the ring at
// its own height and no card is placed below them; once shown, every card
// sits in the shortest column by the real heights of those before it, and
// just the cards that reach into the view and half a screen below it are
// built, in one settling.
TEST_F(KitchenDisplayPageTest, CardsArePlacedByRealHeightsAndTheOpeningSettles) {
    Settings::instance().setString(SettingsKeys::waiterIpAddress, "");
    const std::vector<long long> products{1, 2, 3, 4};
    std::vector<SellModel> sales;
    for (int i = 0; i < 30; ++i)
        sales.push_back(heldSale(std::vector<long long>(products.begin(), products.begin() + i % 4 + 1)));
    const auto ids = storeHeldSales(sales);
    m_calls->holdingCatalogues = true;
    KitchenDisplayPage* page = display();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !page->cards().empty() && m_calls->heldCatalogueCount() > 0; }));
    // Laid out while the rows load, each card at its own height (nothing kept for it).
    ASSERT_TRUE(QTest::qWaitFor([&] {
        for (OrderCard* card : page->cards())
            if (card->height() != card->sizeHint().height())
                return false;
        return true;
    }));
    EXPECT_FALSE(page->isIdle()) << "rows are loading";
    EXPECT_EQ(page->grid()->count(), static_cast<int>(page->cards().size()))
        << "a place for built cards only";
    EXPECT_EQ(page->cards().size(), 3u) << "one per column until their heights are known";
    for (OrderCard* card : page->cards())
        EXPECT_NE(card->findChild<QWidget*>("RowsLoading"), nullptr);

    QSignalSpy settled(page, &KitchenDisplayPage::settled);
    m_calls->holdingCatalogues = false;
    m_calls->releaseCatalogues();
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->isIdle(); }));
    EXPECT_GE(settled.count(), 1);
    QApplication::processEvents();
    const std::vector<OrderCard*> cards = page->cards();
    ASSERT_LT(cards.size(), ids.size());
    std::vector<int> lefts;
    for (OrderCard* card : cards) {
        ASSERT_TRUE(card->state()->rows().has_value());
        EXPECT_EQ(card->findChild<QWidget*>("RowsLoading"), nullptr);
        if (std::find(lefts.begin(), lefts.end(), card->geometry().left()) == lefts.end())
            lefts.push_back(card->geometry().left());
    }
    std::sort(lefts.begin(), lefts.end());
    ASSERT_EQ(lefts.size(), 3u);
    std::vector<int> tops(3, MasonryLayout::gap);
    std::set<int> heights;
    for (OrderCard* card : cards) {
        const auto column = std::find(lefts.begin(), lefts.end(), card->geometry().left()) - lefts.begin();
        EXPECT_EQ(card->geometry().top(), *std::min_element(tops.begin(), tops.end()))
            << "in a shortest column: " << card->saleId();
        EXPECT_EQ(card->geometry().top(), tops[size_t(column)]);
        EXPECT_EQ(card->height(), card->sizeHint().height());
        tops[size_t(column)] += card->height() + MasonryLayout::gap;
        heights.insert(card->height());
    }
    EXPECT_GT(heights.size(), 1u) << "the cards differ in height";
    const int view = page->scrollArea()->viewport()->height();
    const int wantedBottom = view + view / 2;
    for (OrderCard* card : cards)
        EXPECT_LE(card->geometry().top(), wantedBottom) << "built only when it reaches the range";
    EXPECT_GT(*std::min_element(tops.begin(), tops.end()), wantedBottom) << "the next card lies beyond it";
    const int reads = m_calls->catalogueReads;
    const size_t built = cards.size();
    QApplication::processEvents();
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->isIdle(); }));
    EXPECT_EQ(m_calls->catalogueReads, reads) << "nothing more to load";
    EXPECT_EQ(page->cards().size(), built);
}

TEST_F(KitchenDisplayPageTest, OneSheetColoursTheRowsAndTheIconsAreShared) {
    Settings::instance().setString(SettingsKeys::waiterIpAddress, "");
    storeHeldSales({heldSale({1}), heldSale({3})});
    KitchenDisplayPage* page = display();
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->cards().size() == 2 && cardsLoaded(page); }));
    OrderCard* card = page->cards()[0];
    const long long line = card->state()->order().products[0].id;
    runTask(card->state()->_updateStatus(line, ProductStatus::hold));
    QWidget* row = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        row = named<QWidget>(card, QString::number(line));
        return row && named<QLabel>(row, "State")->text() == "ON HOLD";
    }));
    QApplication::processEvents();
    const QImage image = row->grab().toImage();
    int orange = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            orange += image.pixelColor(x, y).rgb() == QColor("#FF9800").rgb();
    EXPECT_GT(orange, 50) << "the held row's border, chips and Resume in the state's colour";

    for (QWidget* widget : page->findChildren<QWidget*>())
        EXPECT_TRUE(widget->styleSheet().isEmpty()) << widget->objectName().toStdString();
    QWidget* other =
        named<QWidget>(page->cards()[1], QString::number(page->cards()[1]->state()->order().products[0].id));
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(named<QToolButton>(row, "Mark Complete")->icon().cacheKey(),
              named<QToolButton>(other, "Mark Complete")->icon().cacheKey());
}

TEST_F(KitchenDisplayPageTest, RefreshInPlaceReloadsAndShowsTheNewNotification) {
    // The pop-ups must outlive the reloads on a slow run (a sanitizer build).
    Timers::durations().arrivalPopupMs = 60'000;
    storeHeldSales({heldSale({1})});
    KitchenDisplayPage* page = display(QString("Order #W1"), QString("Ready"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_window->findChild<ArrivalPopup*>() != nullptr; }));
    const auto ids = storeHeldSales({heldSale({3})});
    LogCapture log;
    page->refreshInPlace(QString("Order #W2"), QString("Dine In: Product 3 (ON HOLD)"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->cards().size() == 2; }));
    EXPECT_EQ(page->cards()[0]->saleId(), ids[0]);
    ASSERT_NE(page->popup(), nullptr);
    EXPECT_EQ(named<QLabel>(page->popup(), "PopupTitle")->text(), "Order #W2");
    EXPECT_EQ(named<QLabel>(page->popup(), "PopupMessage")->text(), "Dine In: Product 3 (ON HOLD)");
    EXPECT_TRUE(log.contains("Order #W2")) << log.all();

    // Without a message it reloads and shows no pop-up, as an opened one.
    ArrivalPopup* shown = page->popup();
    storeHeldSales({heldSale({2})});
    page->refreshInPlace(QString("Order #W3"), std::nullopt);
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->cards().size() == 3; }));
    EXPECT_EQ(page->popup(), shown);
}

TEST_F(KitchenDisplayPageTest, FailedLoadKeepsTheCardsAndSaysWhy) {
    storeHeldSales({heldSale({1})});
    auto fail = std::make_shared<bool>(false);
    KitchenDisplayPage* page =
        display(std::nullopt, std::nullopt, [fail]() -> QCoro::Task<std::vector<SellModel>> {
            if (*fail)
                throw std::runtime_error("store gone");
            co_return co_await SellController().getSells(std::nullopt, 1);
        });
    ASSERT_EQ(page->cards().size(), 1u);
    *fail = true;
    named<QToolButton>(page, "Refresh Orders")->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !m_shell.messages().empty(); }));
    EXPECT_EQ(m_shell.messages()[0].text, "Failed to fetch orders: Exception: store gone");
    EXPECT_EQ(page->cards().size(), 1u);
}

TEST_F(KitchenDisplayPageTest, SlidersSnapAndResetRestoresDefaults) {
    storeHeldSales({heldSale({1})});
    KitchenDisplayPage* page = display();
    KitchenDisplayPageState* state = page->state();
    EXPECT_FALSE(named<QWidget>(page, "DisplaySettings")->isVisibleTo(page));
    named<QToolButton>(page, "Design")->click();
    EXPECT_TRUE(named<QWidget>(page, "DisplaySettings")->isVisibleTo(page));
    EXPECT_EQ(page->columnsSlider()->value(), 30) << "the thumb stands at 3, between two stops";
    EXPECT_EQ(named<QLabel>(page, "ColumnsValue")->text(), "3");
    EXPECT_EQ(named<QLabel>(page, "FontValue")->text(), "14.0");

    const std::vector<std::pair<int, int>> moves = {{28, 2}, {40, 4},   {58, 6}, {70, 6},
                                                    {75, 8}, {100, 10}, {10, 1}, {35, 2}};
    for (const auto& [position, columns] : moves) {
        page->columnsSlider()->setValue(position);
        EXPECT_EQ(state->columnCount(), columns) << position;
        EXPECT_EQ(page->grid()->columnCount(), columns) << position;
    }
    page->fontSlider()->setValue(2);
    EXPECT_EQ(named<QLabel>(page, "FontValue")->text(), "4.0");
    page->fontSlider()->setValue(12);
    EXPECT_EQ(state->fontSize(), 24.0);
    EXPECT_EQ(named<QLabel>(page, "FontValue")->text(), "24.0");

    named<QPushButton>(page, "Reset to Defaults")->click();
    EXPECT_EQ(state->columnCount(), 3);
    EXPECT_EQ(state->fontSize(), 14.0);
    EXPECT_FALSE(named<QWidget>(page, "DisplaySettings")->isVisibleTo(page));
}

TEST_F(KitchenDisplayPageTest, CardControlsFollowTheStateAndTheTickRedrawsOnlyTheHeader) {
    Timers::durations().orderCardTickMs = 20;
    Settings::instance().setString(SettingsKeys::waiterIpAddress, "127.0.0.1");
    storeHeldSales({heldSale({1, 9}, 7, 1)});
    KitchenDisplayPage* page = display();
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->cards().size() == 1 && cardsLoaded(page); }));
    QPointer<OrderCard> card = page->cards()[0];
    EXPECT_EQ(named<QLabel>(card, "ItemBadge")->text(), "2 ITEMS") << "the unlisted line counts";
    const long long line = card->state()->order().products[0].id;
    auto row = [&] { return named<QWidget>(card, QString::number(line)); };
    ASSERT_TRUE(QTest::qWaitFor([&] { return row() != nullptr; }));
    EXPECT_NE(named<QToolButton>(row(), "Start Preparing"), nullptr);
    named<QToolButton>(row(), "HoldResume")->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return card->state()->statusOf(line) == ProductStatus::hold; }));
    ASSERT_TRUE(QTest::qWaitFor([&] { return row() && named<QLabel>(row(), "State")->text() == "ON HOLD"; }));
    EXPECT_EQ(named<QToolButton>(row(), "Start Preparing"), nullptr) << "hidden on hold";
    EXPECT_EQ(named<QToolButton>(row(), "HoldResume")->toolTip(), "Resume");
    named<QToolButton>(row(), "HoldResume")->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return card->state()->statusOf(line) == ProductStatus::waiting; }));
    ASSERT_TRUE(QTest::qWaitFor([&] { return row() && named<QToolButton>(row(), "Start Preparing"); }));
    EXPECT_EQ(named<QToolButton>(row(), "HoldResume")->toolTip(), "Hold");
    EXPECT_EQ(named<QLabel>(row(), "State")->text(), "WAITING");

    const int builds = card->rowBuilds();
    const int ticks = card->headerTicks();
    ASSERT_TRUE(QTest::qWaitFor([&] { return card && card->headerTicks() >= ticks + 3; },
                                3 * Timers::durations().orderCardTickMs + loadMarginMs))
        << "the header ticks";
    EXPECT_EQ(card->rowBuilds(), builds) << "the tick leaves the rows alone";

    named<QPushButton>(card, "Complete Order")->click();
    EXPECT_FALSE(named<QPushButton>(card, "Complete Order")->isEnabled());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !card->state()->isCompleting(); }));
    EXPECT_TRUE(named<QPushButton>(card, "Complete Order")->isEnabled());
    EXPECT_EQ(card->scale(), 1.0) << "completing the order does not shrink the card";
}

TEST_F(KitchenDisplayPageTest, ArrivalPopupNeedsBothTextsAndOutlivesTheDisplay) {
    holdPopupTime();
    KitchenDisplayPage* onlyTitle = display(QString("Order #W1"), std::nullopt);
    QTest::qWait(30);
    EXPECT_EQ(m_window->findChild<ArrivalPopup*>(), nullptr);
    delete onlyTitle;

    auto* beneath = new QPushButton("beneath", m_window.get());
    beneath->setGeometry(500, 380, 200, 40);
    int clicks = 0;
    QObject::connect(beneath, &QPushButton::clicked, [&] { ++clicks; });
    QPointer<KitchenDisplayPage> page = display(QString("Order #W1"), QString("Dine In: Burger (COMPLETED)"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_window->findChild<ArrivalPopup*>() != nullptr; }));
    QPointer<ArrivalPopup> popup = m_window->findChild<ArrivalPopup*>();
    EXPECT_EQ(popup->parentWidget(), m_window.get()) << "an entry of the window, not of the display";
    EXPECT_EQ(named<QLabel>(popup, "PopupMessage")->text(), "Dine In: Burger (COMPLETED)");

    delete page.data();
    QTest::qWait(30);
    ASSERT_TRUE(popup);
    EXPECT_TRUE(popup->isVisible()) << "the display's end leaves it up";
    QTest::mouseClick(popup, Qt::LeftButton, {}, QPoint(600, 400));
    EXPECT_EQ(clicks, 0) << "the veil takes the press";
    EXPECT_FALSE(popup && popup->isVisible()) << "and the press takes the pop-up away";
    ASSERT_TRUE(QTest::qWaitFor([&] { return popup.isNull(); }, 2000));
}

TEST_F(KitchenDisplayPageTest, ArrivalPopupUsesTheSharedVeilAndRocksItsBell) {
    holdPopupTime();
    m_window->show();
    QPointer<ArrivalPopup> popup = ArrivalPopup::show(m_window.get(), "Order #W2", "Ready");
    EXPECT_EQ(popup->blurRadius(), 12.0) << "sigma 6";
    EXPECT_EQ(popup->tint(), QColor(0, 0, 0, 97)) << "38 % black";
    QPointer<RingingBell> bell = popup->bell();
    EXPECT_EQ(bell->angle(), -0.3);
    const QImage leaning = bell->grab().toImage();
    bool orange = false;
    for (int y = 0; y < leaning.height() && !orange; ++y)
        for (int x = 0; x < leaning.width() && !orange; ++x)
            orange = leaning.pixelColor(x, y).rgb() == QColor("#FF9800").rgb();
    EXPECT_TRUE(orange) << "an orange bell is drawn";
    ASSERT_TRUE(QTest::qWaitFor([&] { return bell && bell->angle() > 0.2999; },
                                Timers::durations().bellRockMs + loadMarginMs));
    EXPECT_NE(bell->grab().toImage(), leaning) << "the swing shows";

    m_timers->advance(Timers::durations().arrivalPopupMs - 1);
    EXPECT_TRUE(popup) << "up for its whole time";
    m_timers->advance(1);
    EXPECT_TRUE(popup.isNull()) << "and gone at its end";
}

namespace {

// How many pixels of a part of the window, as last drawn, pass a test: dark
// ones are text, near-white ones the card (the veil darkens all else), orange
// ones the bell.
template <typename Test> int pixelsPassing(const QImage& shot, const QRect& part, Test&& passes) {
    int n = 0;
    for (int y = part.top(); y <= part.bottom(); ++y)
        for (int x = part.left(); x <= part.right(); ++x)
            n += passes(shot.pixelColor(x, y)) ? 1 : 0;
    return n;
}
bool darkPixel(const QColor& c) {
    return c.red() < 110 && c.green() < 110 && c.blue() < 110;
}
bool whitePixel(const QColor& c) {
    return c.red() > 235 && c.green() > 235 && c.blue() > 235;
}
bool orangePixel(const QColor& c) {
    return c.red() > 225 && c.green() > 125 && c.green() < 180 && c.blue() < 60;
}

} // namespace

// A waiter's call pushes the display over the window: for the pop-up's whole
// time the window, as shown, has the card with its bell, title and message
// inside it, at every shop size.
class ArrivalPopupSizes : public KitchenDisplayPageTest, public ::testing::WithParamInterface<QSize> {};

TEST_P(ArrivalPopupSizes, TheCardWithItsBellTitleAndMessageShowsForThePopupsTime) {
    holdPopupTime();
    Timers::durations().arrivalPopupMs = 1500;
    Timers::durations().arrivalShakeGapMs = 150;
    KitchenDisplayPage::registerRoute();
    m_window->resize(GetParam());
    AppNavigator navigator(m_window.get());
    navigator.resize(m_window->size());
    m_window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
    navigator.push(Route{RouteNames::kitchenDisplayPage,
                         Json{{"title", "Order #W7"}, {"message", "Dine In: Burger (COMPLETED)"}}});
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_window->findChild<ArrivalPopup*>() != nullptr; }));
    QPointer<ArrivalPopup> popup = m_window->findChild<ArrivalPopup*>();

    // A frame at each shake's start, taken a little into its moves, and on
    // through the pop-up's time.
    const int step = Timers::durations().arrivalShakeGapMs;
    const QRect windowRect = m_window->rect();
    int frames = 0;
    m_timers->advance(0);
    for (int at = 0; at < Timers::durations().arrivalPopupMs; at += step, m_timers->advance(step)) {
        ASSERT_TRUE(popup) << "up at " << at << " ms";
        QTest::qWait(50);
        const QImage shot = m_window->screen()->grabWindow(m_window->winId()).toImage();
        ASSERT_EQ(shot.size(), m_window->size());
        const QRect card(popup->card()->mapTo(m_window.get(), QPoint(0, 0)), popup->card()->size());
        SCOPED_TRACE(::testing::Message() << "frame " << frames << " at " << at << " ms, card at " << card.x()
                                          << "," << card.y() << " " << card.width() << "x" << card.height());
        ASSERT_TRUE(windowRect.contains(card)) << "the card lies inside the window";
        EXPECT_GT(pixelsPassing(shot, card, whitePixel), card.width() * card.height() / 2)
            << "the card is painted";
        EXPECT_GT(pixelsPassing(shot, card, orangePixel), 20) << "the bell is painted";
        for (const char* name : {"PopupTitle", "PopupMessage"}) {
            auto* label = named<QLabel>(popup, name);
            const QRect text(label->mapTo(m_window.get(), QPoint(0, 0)), label->size());
            EXPECT_TRUE(card.contains(text)) << name;
            EXPECT_GT(pixelsPassing(shot, text, darkPixel), 20) << name << " is painted";
            EXPECT_EQ(named<DrawnTextLabel>(popup, name)->drawings(), 1)
                << name << " is drawn once as it shakes";
        }
        if (frames++ == 0)
            saveShot(m_window.get(), "arrival_popup");
        if (HasFailure())
            return;
    }
    EXPECT_TRUE(popup.isNull()) << "gone at its time";
}

INSTANTIATE_TEST_SUITE_P(Windows, ArrivalPopupSizes, ::testing::ValuesIn(shopWindowSizes()),
                         [](const auto& info) { return windowSizeName(info.param); });

namespace {

// A waiter's call of `length` characters: the letters a to z in turn, as one
// unbroken run or with a space after every six.
QString callOf(int length, bool spaced) {
    QString text(length, QChar(' '));
    for (int i = 0; i < length; ++i)
        if (!spaced || i % 7 != 6)
            text[i] = QChar('a' + i % 26);
    return text;
}

QString withoutSpaces(QString text) {
    text.remove(QRegularExpression("\\s"));
    return text;
}

} // namespace

// A call of any length, with spaces or as one run of letters: at every shop
// size the window, as shown, has the whole card with its bell and title, and
// the message wrapped inside the card, cut with "…" where it does not fit.
class ArrivalPopupMessages : public KitchenDisplayPageTest,
                             public ::testing::WithParamInterface<std::tuple<QSize, int, bool>> {};

TEST_P(ArrivalPopupMessages, TheCardFitsTheWindowAndWrapsOrCutsTheMessage) {
    const auto& [size, length, spaced] = GetParam();
    Timers::durations().arrivalPopupMs = 60'000;
    m_window->resize(size);
    m_window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
    const QString message = callOf(length, spaced);
    QPointer<ArrivalPopup> popup = ArrivalPopup::show(m_window.get(), "Table 12", message);

    const auto inWindow = [&](QWidget* widget) {
        return QRect(widget->mapTo(m_window.get(), QPoint(0, 0)), widget->size()) & m_window->rect();
    };
    // The window as last drawn on the screen, once the bell is on it.
    QImage shot;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            shot = m_window->screen()->grabWindow(m_window->winId()).toImage();
            return pixelsPassing(shot, inWindow(popup->bell()), orangePixel) > 20;
        },
        5000))
        << "the bell is painted in the window";
    saveShot(m_window.get(), "arrival_" + std::to_string(length) + (spaced ? "_spaced" : "_run"));

    const QRect card(popup->card()->mapTo(m_window.get(), QPoint(0, 0)), popup->card()->size());
    ASSERT_TRUE(m_window->rect().contains(card))
        << "card at " << card.x() << "," << card.y() << " " << card.width() << "x" << card.height();
    auto* title = named<QLabel>(popup, "PopupTitle");
    auto* shown = named<QLabel>(popup, "PopupMessage");
    for (QWidget* part : std::initializer_list<QWidget*>{popup->bell(), title, shown}) {
        const QRect at(part->mapTo(m_window.get(), QPoint(0, 0)), part->size());
        EXPECT_TRUE(card.contains(at)) << part->objectName().toStdString() << " inside the card";
    }
    EXPECT_EQ(title->text(), "Table 12");
    EXPECT_GT(pixelsPassing(shot, inWindow(title), darkPixel), 20) << "the title is painted";
    EXPECT_GT(pixelsPassing(shot, inWindow(shown), darkPixel), 20) << "the message is painted";

    const QStringList lines = shown->text().split('\n');
    const QFontMetrics metrics(shown->font());
    for (const QString& line : lines)
        EXPECT_LE(metrics.horizontalAdvance(line), shown->contentsRect().width()) << line.toStdString();
    QString text = withoutSpaces(shown->text());
    if (length <= 20) {
        EXPECT_EQ(shown->text(), message) << "a short call shows as sent";
    } else {
        EXPECT_GE(lines.size(), 2) << "the message wraps";
        const bool cut = text.endsWith(QChar(0x2026));
        EXPECT_EQ(cut, length > 1000) << shown->text().toStdString();
        if (cut) {
            text.chop(1);
            EXPECT_TRUE(withoutSpaces(message).startsWith(text))
                << "the message from its start, nothing left out";
            EXPECT_GT(text.size(), 200) << "the card's room is used";
        } else {
            EXPECT_EQ(text, withoutSpaces(message)) << "all of it";
        }
    }
    delete popup.data();
}

INSTANTIATE_TEST_SUITE_P(WindowsAndCalls, ArrivalPopupMessages,
                         ::testing::Combine(::testing::ValuesIn(shopWindowSizes()),
                                            ::testing::Values(20, 225, 8'000, 60'000), ::testing::Bool()),
                         [](const auto& info) {
                             return windowSizeName(std::get<0>(info.param)) + "_" +
                                    std::to_string(std::get<1>(info.param)) +
                                    (std::get<2>(info.param) ? "Spaced" : "OneRun");
                         });

// Showing and drawing the pop-up for a call of 60,000 characters holds the
// window no longer than for a short one, give or take 50 ms, and takes
// under 20 MB, counted at its height while it is drawn as well as after: a
// card drawn at the message's full width took a gigabyte for a moment and
// gave it all back. What the window is held is the main thread's processor
// time, which a busy machine's waits for a core do not add to; the best of
// three of each, so its cache's misses fall out as well.
TEST_F(KitchenDisplayPageTest, ALongCallCostsTheWindowWhatAShortOneDoes) {
    Timers::durations().arrivalPopupMs = 60'000;
    m_window->resize(1280, 768);
    m_window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
    const auto showAndDraw = [&](const QString& message) {
        const double started = threadCpuSeconds();
        QPointer<ArrivalPopup> popup = ArrivalPopup::show(m_window.get(), "Table 12", message);
        m_window->repaint();
        const auto took = static_cast<qint64>((threadCpuSeconds() - started) * 1000);
        delete popup.data();
        return took;
    };
    showAndDraw("Ready");
    const QString longCall = callOf(60'000, false);
    qint64 shortBest = std::numeric_limits<qint64>::max(), longBest = shortBest;
    for (int i = 0; i < 3; ++i) {
        shortBest = std::min(shortBest, showAndDraw("Order ready"));
        longBest = std::min(longBest, showAndDraw(longCall));
    }

    const bool peakCounted = resetPeakResident();
    const long before = residentBytes();
    QPointer<ArrivalPopup> popup = ArrivalPopup::show(m_window.get(), "Table 12", longCall);
    m_window->repaint();
    const long grown = residentBytes() - before;
    const long peakGrown = peakCounted ? peakResidentBytes() - before : grown;
    std::cout << "[ pop-up   ] short " << shortBest << " ms, 60,000 characters " << longBest << " ms, "
              << grown / 1024 << " KiB more, " << peakGrown / 1024 << " KiB more at the height"
              << (peakCounted ? "" : " (not counted here)") << std::endl;
    // Laying out the whole call took seconds.
    EXPECT_LE(longBest, 3 * shortBest + 50);
    if (!underAddressSanitizer) {
        EXPECT_LT(grown, 20L * 1024 * 1024);
        EXPECT_LT(peakGrown, 20L * 1024 * 1024) << "while it was drawn";
    }
    delete popup.data();
}

namespace {

// A waiter's call in one writing: its sample's characters (code points) in
// turn, `count` of them.
struct CallScript {
    const char* name;
    const char16_t* sample;
    // Its emoji are drawn from pictures kept once drawn.
    bool pictures = false;
};

const CallScript callScripts[] = {
    {"Latin", u"Table twelve asks for the bill please "},
    {"OneRun", u"abcdefghijklmnopqrstuvwxyz"},
    {"ArabicWithMarks",
     u"\u0645\u064E\u0631\u0652\u062D\u064E\u0628\u064B\u0627 \u0628\u0650\u0643\u064F\u0645\u0652 "
     u"\u0641\u0650\u064A \u0627\u0644\u0652\u0645\u064E\u0637\u0652\u0639\u064E\u0645\u0650 "},
    {"Chinese", u"请把十二号桌的账单送过来谢谢"},
    {"ColourEmoji",
     u"😀🍔🍟🥤🍕🌮🍣🍩☕🍰👍🎉🔥✅🚀👨‍👩‍👧‍👦🇶🇦👋🏽❤"
     u"️",
     true},
    {"EmojiAndText", u"Table 4 🍔 two burgers 🍟 and fries 🥤 ", true},
    {"ZeroWidth", u"a\u200B\u200C\u200D\u2060\uFEFFb\u200B\u200D"},
};

QString callIn(const CallScript& script, int count) {
    const QList<uint> sample = QString::fromUtf16(script.sample).toUcs4();
    std::u32string points;
    points.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        points += static_cast<char32_t>(sample[i % sample.size()]);
    return QString::fromUcs4(points.data(), static_cast<qsizetype>(points.size()));
}

} // namespace

// A call of any writing and any length up to the server's: showing and
// drawing its pop-up holds the window no longer than a call of a card full
// of that writing does (its text what the card shows of the long one), give
// or take one and a half times what laying out and drawing that text once
// takes and twice a call of 20 characters; drawing it again, as at a frame
// of its shake, no longer than the card full's frame and a quarter of that
// text's time; each with a little for the machine's pauses. Colour emoji cost a
// good part of a millisecond each to lay out and to draw, so a card that lays
// out 2,000 UTF-16 units of them, or its text again at every frame, shows
// here; a card of them shows in under half what laying out and drawing its
// text plainly takes, as its emoji are drawn from pictures kept. The best of
// five rounds.
class ArrivalPopupScripts : public KitchenDisplayPageTest,
                            public ::testing::WithParamInterface<std::tuple<QSize, CallScript>> {};

TEST_P(ArrivalPopupScripts, ACallCostsTheWindowNoMoreThanACardFullOfItsWriting) {
    const auto& [size, script] = GetParam();
    Timers::durations().arrivalPopupMs = 60'000;
    m_window->resize(size);
    m_window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
    QString shownLast;
    QSize shownSize;
    QFont shownFont;
    struct Cost {
        qint64 shown = std::numeric_limits<qint64>::max(); // show and draw
        qint64 frame = std::numeric_limits<qint64>::max(); // the card moved aside and drawn again
    };
    const auto showAndDraw = [&](const QString& message) {
        Cost cost;
        QElapsedTimer clock;
        clock.start();
        QPointer<ArrivalPopup> popup = ArrivalPopup::show(m_window.get(), "Table 12", message);
        m_window->repaint();
        cost.shown = clock.nsecsElapsed();
        popup->card()->move(popup->card()->pos() + QPoint(4, 0));
        clock.restart();
        m_window->repaint();
        cost.frame = clock.nsecsElapsed();
        auto* label = named<QLabel>(popup, "PopupMessage");
        shownLast = label->text();
        shownSize = label->size();
        shownFont = label->font();
        delete popup.data();
        return cost;
    };
    showAndDraw(callIn(script, 20));
    // The card's text of the longest call, as a call of its own, and laid
    // out and drawn once, plainly.
    showAndDraw(callIn(script, 60'000));
    QString cardText = shownLast;
    if (cardText.endsWith(QChar(0x2026)))
        cardText.chop(1);
    showAndDraw(cardText);
    EXPECT_EQ(shownLast, cardText) << "a card full shows as sent";
    QString cardLines = cardText;
    cardLines.replace('\n', QChar::LineSeparator);
    QImage canvas(shownSize, QImage::Format_ARGB32_Premultiplied);
    const auto layOutAndDrawOnce = [&] {
        QElapsedTimer clock;
        clock.start();
        QTextLayout layout(cardLines, shownFont);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine())
            line.setLineWidth(shownSize.width());
        layout.endLayout();
        canvas.fill(Qt::white);
        QPainter painter(&canvas);
        layout.draw(&painter, QPointF(0, 0));
        return clock.nsecsElapsed();
    };

    const auto ms = [](qint64 ns) {
        return QString::number(static_cast<double>(ns) / 1e6, 'f', 1).toStdString();
    };
    const auto figures = [&](const Cost& cost) {
        return ms(cost.shown) + " ms (a frame " + ms(cost.frame) + ")";
    };
    std::string row = "[ pop-up   ] " + windowSizeName(size) + " " + script.name;
    for (const int length : {2'000, 8'000, 60'000}) {
        // Each round times the four one after the other, so a busy
        // machine's slowing touches them alike; the round that shows the
        // long call best counts, with 10 ms (5 ms a frame) for its pauses.
        // A machine busy with other work can slow one of the four in every
        // round, so rounds go on, up to 15, until each figure is within its
        // limit: a program over its limits is over them in every round.
        const QString message = callIn(script, length);
        qint64 overCard = std::numeric_limits<qint64>::max();
        qint64 frameOverShort = overCard;
        Cost short20, cardFull, cost;
        qint64 cardOnce = 0;
        qint64 overHalfPlain = overCard;
        const auto withinLimits = [&] {
            return overCard <= 10'000'000 && frameOverShort <= 5'000'000 &&
                   (!script.pictures || overHalfPlain <= 10'000'000);
        };
        for (int round = 0; round < 15 && (round < 5 || !withinLimits()); ++round) {
            short20 = showAndDraw(callIn(script, 20));
            cardFull = showAndDraw(cardText);
            cardOnce = layOutAndDrawOnce();
            cost = showAndDraw(message);
            overCard =
                std::min(overCard, cost.shown - (cardFull.shown + cardOnce * 3 / 2 + 2 * short20.shown));
            // A frame of its own card stands for what drawing the window
            // costs the machine just now.
            overHalfPlain =
                std::min(overHalfPlain, cost.shown - (cardOnce / 2 + 2 * short20.shown + cost.frame));
            frameOverShort = std::min(frameOverShort,
                                      cost.frame - (std::max(short20.frame, cardFull.frame) + cardOnce / 4));
        }
        row += "; " + std::to_string(length) + " " + figures(cost) + " (20 characters " + figures(short20) +
               ", a card full " + figures(cardFull) + ", its text alone " + ms(cardOnce) + " ms)";
        EXPECT_LE(overCard, 10'000'000) << length << " characters against a card full: " << row;
        EXPECT_LE(frameOverShort, 5'000'000)
            << length << " characters, a frame against a card full's: " << row;
        if (script.pictures) {
            // Its pictures are copied, not unpacked again: the card costs
            // well under what its text costs laid out and drawn plainly
            // (besides the window's drawing).
            EXPECT_LE(overHalfPlain, 10'000'000) << length << " characters against half its text plainly: " << row;
        }
    }
    std::cout << row << std::endl;
}

INSTANTIATE_TEST_SUITE_P(WindowsAndScripts, ArrivalPopupScripts,
                         ::testing::Combine(::testing::ValuesIn(shopWindowSizes()),
                                            ::testing::ValuesIn(callScripts)),
                         [](const auto& info) {
                             return windowSizeName(std::get<0>(info.param)) + "_" +
                                    std::get<1>(info.param).name;
                         });

// Fitted in pieces, a text breaks into the lines one layout of all of it
// gives, for any writing: the last line shown is the start of that line,
// ending with "…" exactly when the text goes on past it, and no line is
// wider than the room.
TEST_F(KitchenDisplayPageTest, FittedTextBreaksAsOneLayoutOfTheWholeText) {
    QFont font = QApplication::font();
    font.setPointSize(14);
    std::vector<QString> texts;
    for (const CallScript& script : callScripts)
        for (const int length : {30, 700})
            texts.push_back(callIn(script, length));
    texts.push_back("Table 4\nTwo burgers\r\nno onions\rand a cola");
    for (const QString& text : texts) {
        for (const auto& [width, maxLines] : {std::pair{300, 2}, std::pair{300, 8}, std::pair{768, 8}}) {
            SCOPED_TRACE(::testing::Message() << text.left(12).toStdString() << "… (" << text.size()
                                              << ") in " << width << " px, " << maxLines << " lines");
            const FittedText fitted = ArrivalPopup::fitText(text, font, width, maxLines);
            QString whole = text;
            whole.replace("\r\n", "\n").replace('\r', '\n').replace('\n', QChar::LineSeparator);
            QTextLayout layout(whole, font);
            QTextOption option;
            option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
            layout.setTextOption(option);
            QStringList expected;
            std::vector<qreal> heights;
            layout.beginLayout();
            for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
                line.setLineWidth(width);
                expected << whole.mid(line.textStart(), line.textLength()).trimmed();
                heights.push_back(line.height());
            }
            layout.endLayout();

            const QStringList lines = fitted.text().split('\n');
            ASSERT_EQ(lines.size(), std::min<qsizetype>(maxLines, expected.size()));
            for (qsizetype i = 0; i + 1 < lines.size(); ++i)
                EXPECT_EQ(lines[i].trimmed(), expected[i]) << "line " << i;
            QString last = lines.back();
            const bool cut = last.endsWith(QChar(0x2026));
            EXPECT_EQ(cut, expected.size() > maxLines);
            if (cut)
                last.chop(1);
            EXPECT_TRUE(expected[lines.size() - 1].startsWith(last.trimmed())) << last.toStdString();
            EXPECT_LE(fitted.size().width(), width);
            EXPECT_GE(fitted.size().height(),
                      std::floor(std::accumulate(heights.begin(), heights.begin() + lines.size(), 0.0)))
                << "its lines stacked";
        }
    }
}

// A card resized with its window while it shakes, shrunk to a small screen's
// window and grown back: once its animations have ended it is where a new
// call's card is at that size, as wide, its texts fitted again, the title
// drawn. The shake's animations moved the card to places of the old size,
// and the card kept its old width.
class ArrivalPopupResized : public KitchenDisplayPageTest,
                            public ::testing::WithParamInterface<std::vector<QSize>> {};

TEST_P(ArrivalPopupResized, TheCardFollowsTheWindowThroughItsShake) {
    holdPopupTime();
    m_window->resize(1280, 768);
    m_window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
    const QString message = callOf(8'000, true);
    QPointer<ArrivalPopup> popup = ArrivalPopup::show(m_window.get(), "Table 12", message);
    auto* title = named<QLabel>(popup, "PopupTitle");
    auto* shown = named<QLabel>(popup, "PopupMessage");
    // Each resize comes while a shake has the card aside: the shake just
    // begun is held at the end of its first move, as a busy window leaves
    // it, until the window has its new size.
    int nextShakeMs = 0;
    int shakeMs = 0;
    for (const QSize& size : GetParam()) {
        m_timers->advance(nextShakeMs);
        nextShakeMs = Timers::durations().arrivalShakeGapMs;
        const auto shakes = popup->findChildren<QSequentialAnimationGroup*>();
        ASSERT_FALSE(shakes.isEmpty()) << "while it shakes";
        const QPointer<QSequentialAnimationGroup> shake = shakes.back();
        shakeMs = shake->duration();
        shake->pause();
        shake->setCurrentTime(shakeMs / 2);
        ASSERT_NE(popup->card()->x(), (popup->width() - popup->card()->width()) / 2) << "the card aside";
        m_window->resize(size);
        ASSERT_TRUE(QTest::qWaitFor([&] { return popup->size() == size; }));
        ASSERT_TRUE(shake);
        shake->resume();
    }
    m_timers->advance(5 * Timers::durations().arrivalShakeGapMs);
    ASSERT_EQ(popup->shakes(), 6) << "all begun";
    ASSERT_TRUE(QTest::qWaitFor([&] { return !popup->findChild<QSequentialAnimationGroup*>(); },
                                shakeMs + loadMarginMs))
        << "the shakes end";
    QTest::qWait(50);
    const QImage shot = m_window->screen()->grabWindow(m_window->winId()).toImage();
    saveShot(m_window.get(), "arrival_resized");

    const QRect card = popup->card()->geometry();
    SCOPED_TRACE(::testing::Message()
                 << "card at " << card.x() << "," << card.y() << " " << card.width() << "x" << card.height()
                 << " in " << m_window->width() << "x" << m_window->height());
    EXPECT_TRUE(m_window->rect().contains(card)) << "inside the window";
    for (QWidget* part : std::initializer_list<QWidget*>{popup->bell(), title, shown})
        EXPECT_TRUE(popup->card()->rect().contains(part->geometry())) << part->objectName().toStdString();
    EXPECT_EQ(title->text(), "Table 12");
    EXPECT_GT(
        pixelsPassing(shot, QRect(title->mapTo(m_window.get(), QPoint(0, 0)), title->size()), darkPixel), 20)
        << "the title is drawn";
    EXPECT_TRUE(shown->text().endsWith(QChar(0x2026))) << "cut with …";
    const QFontMetrics metrics(shown->font());
    for (const QString& line : shown->text().split('\n'))
        EXPECT_LE(metrics.horizontalAdvance(line), shown->contentsRect().width()) << line.toStdString();

    QPointer<ArrivalPopup> fresh = ArrivalPopup::show(m_window.get(), "Table 12", message);
    EXPECT_EQ(card, fresh->card()->geometry()) << "where and as large as a new call's card";
    EXPECT_EQ(shown->text(), named<QLabel>(fresh, "PopupMessage")->text()) << "fitted as a new call's";
    delete fresh.data();
    delete popup.data();
}

INSTANTIATE_TEST_SUITE_P(Sizes, ArrivalPopupResized,
                         ::testing::Values(std::vector<QSize>{{800, 600}},
                                           std::vector<QSize>{{800, 600}, {500, 400}},
                                           std::vector<QSize>{{800, 600}, {500, 400}, {1280, 768}},
                                           std::vector<QSize>{{1024, 768}},
                                           std::vector<QSize>{{1024, 768}, {1280, 768}}),
                         [](const auto& info) {
                             std::string name = "From1280x768";
                             for (const QSize& size : info.param)
                                 name += "To" + windowSizeName(size);
                             return name;
                         });

namespace {

// A waiter's call whose lines may be taller than the plain font's.
struct TallCall {
    const char* name;
    const char16_t* title;
    QString message;
};

QString repeated(const char16_t* piece, int times) {
    QString text;
    for (int i = 0; i < times; ++i)
        text += QString::fromUtf16(piece);
    return text;
}

std::vector<TallCall> tallCalls() {
    return {
        // A text-style symbol asked for as emoji, its base from a plain
        // symbol font whose lines are deeper than the text's own.
        {"PlaceSettingLines", u"🍽️ Table 4 🍽️", repeated(u"Table 4 🍽️ ready\n", 12)},
        {"MixedEmoji", u"🔔 Table 4", repeated(u"🔔🍽️☕🧾", 300)},
        {"Plain", u"Table 12", callOf(8'000, true)},
    };
}

} // namespace

// A call of emoji and symbols drawn from taller fonts, at any window height
// down to a small screen's: the card keeps its margins from the window's
// edges, its texts whole inside it, and its message has as many lines as
// that room takes.
class ArrivalPopupTallLines : public KitchenDisplayPageTest,
                              public ::testing::WithParamInterface<std::tuple<QSize, TallCall>> {};

TEST_P(ArrivalPopupTallLines, TheCardKeepsItsMarginsAndFillsItsRoom) {
    const auto& [size, call] = GetParam();
    Timers::durations().arrivalPopupMs = 60'000;
    Timers::durations().arrivalShakeGapMs = 1;
    m_window->resize(size);
    m_window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
    QPointer<ArrivalPopup> popup =
        ArrivalPopup::show(m_window.get(), QString::fromUtf16(call.title), call.message);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return popup->shakes() == 6 && !popup->findChild<QSequentialAnimationGroup*>(); }, 5000));
    QTest::qWait(20);
    saveShot(m_window.get(), std::string("arrival_tall_") + call.name);

    const QRect card(popup->card()->mapTo(m_window.get(), QPoint(0, 0)), popup->card()->size());
    const QRect inside = m_window->rect().marginsRemoved(QMargins(32, 32, 32, 32));
    SCOPED_TRACE(::testing::Message()
                 << "card at " << card.x() << "," << card.y() << " " << card.width() << "x" << card.height());
    EXPECT_TRUE(inside.contains(card)) << "32 px from the window's edges";
    auto* shown = named<DrawnTextLabel>(popup, "PopupMessage");
    for (auto* label : {named<DrawnTextLabel>(popup, "PopupTitle"), shown}) {
        EXPECT_TRUE(popup->card()->rect().contains(label->geometry())) << label->objectName().toStdString();
        EXPECT_GE(label->height(), label->sizeHint().height())
            << label->objectName().toStdString() << " whole";
    }
    const QStringList lines = shown->text().split('\n');
    EXPECT_GE(lines.size(), 2);
    EXPECT_TRUE(shown->text().endsWith(QChar(0x2026))) << "the call goes on past the card";
    if (lines.size() < ArrivalPopup::maxMessageLines) {
        const int lineHeight = shown->sizeHint().height() / static_cast<int>(lines.size());
        EXPECT_GT(card.bottom() + lineHeight, inside.bottom()) << lines.size() << " lines, room for another";
    }
    delete popup.data();
}

INSTANTIATE_TEST_SUITE_P(Windows, ArrivalPopupTallLines,
                         ::testing::Combine(::testing::Values(QSize(800, 600), QSize(800, 480),
                                                              QSize(800, 400), QSize(1024, 768),
                                                              QSize(1280, 768), QSize(1920, 1080)),
                                            ::testing::ValuesIn(tallCalls())),
                         [](const auto& info) {
                             return windowSizeName(std::get<0>(info.param)) + "_" +
                                    std::get<1>(info.param).name;
                         });

TEST_F(KitchenDisplayPageTest, RouteTakesTheNotificationArguments) {
    holdPopupTime();
    KitchenDisplayPage::registerRoute();
    AppNavigator navigator(m_window.get());
    navigator.resize(m_window->size());
    m_window->show();
    navigator.push(Route{RouteNames::kitchenDisplayPage, Json{{"title", "Order #W9"}, {"message", "Ready"}}});
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_window->findChild<ArrivalPopup*>() != nullptr; }));
    const QPointer<ArrivalPopup> popup = m_window->findChild<ArrivalPopup*>();
    EXPECT_EQ(named<QLabel>(popup, "PopupTitle")->text(), "Order #W9");
    EXPECT_EQ(named<QLabel>(popup, "PopupMessage")->text(), "Ready");
}

TEST_F(KitchenDisplayPageTest, CardsReportThroughTheLanSenderToTheWaiterTerminal) {
    // A loopback stand-in for the waiter terminal's notification server.
    QTcpServer waiter;
    ASSERT_TRUE(waiter.listen(QHostAddress::LocalHost, 0));
    QByteArray received;
    QObject::connect(&waiter, &QTcpServer::newConnection, [&] {
        QTcpSocket* socket = waiter.nextPendingConnection();
        QObject::connect(socket, &QTcpSocket::readyRead, [&, socket] {
            received += socket->readAll();
            if (received.contains("\r\n\r\n") && received.endsWith("}"))
                socket->write("HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok");
        });
    });
    const auto with = KitchenDisplayPage::production();
    ASSERT_TRUE(with.senders);
    auto sender = with.senders("127.0.0.1", waiter.serverPort());
    ASSERT_NE(sender, nullptr);
    EXPECT_TRUE(runTask(sender->sendNotification("Order #W9", "Ready")));
    EXPECT_TRUE(received.startsWith("POST /receive ")) << received.toStdString();
    EXPECT_TRUE(received.contains(R"({"title":"Order #W9","message":"Ready"})")) << received.toStdString();
}
