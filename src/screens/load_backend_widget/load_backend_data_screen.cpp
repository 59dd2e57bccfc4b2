/*
 * Switches between data-loading tabs with a row of chips. A click goes to the state, whose
 * selectedChanged signal leads to showSelected(), and that replaces the widget in the card. The
 * state thus decides which tab is selected, while chips and card only follow it. A chip's index in
 * m_chips equals its tab's position in visibleTabs(), and both directions depend on that match.
 */
#include "screens/load_backend_widget/load_backend_data_screen.h"

#include "screens/app_navigator.h"
#include "screens/home_widget/top_bar_widget.h"
#include "screens/load_backend_widget/business_locations_api_widget.h"
#include "screens/load_backend_widget/product_api_widget.h"
#include "screens/load_backend_widget/reference_api_widget.h"
#include "screens/widgets/button_style.h"
#include "shell/route_names.h"
#include "state/load_backend_widget/load_backend_data_screen_state.h"
#include "state/load_backend_widget/tab_kinds/reference_tab_kinds.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// The widget is made without a parent and gets one when showSelected() adds it to the card.
// Business locations and products have classes of their own; the other tabs share
// ReferenceApiWidget and differ in the kind passed. The switch has no default, so a compiler can
// warn about a LoadTab value without a case.
QWidget* makeTab(LoadTab tab) {
    switch (tab) {
    case LoadTab::businessLocations:
        return new BusinessLocationsApiWidget();
    case LoadTab::product:
        return new ProductApiWidget();
    case LoadTab::paymentMethods:
        return new ReferenceApiWidget(ReferenceTabKinds::paymentMethods);
    case LoadTab::contact:
        return new ReferenceApiWidget(ReferenceTabKinds::contacts);
    case LoadTab::expense:
        return new ReferenceApiWidget(ReferenceTabKinds::expenseCategories);
    case LoadTab::table:
        return new ReferenceApiWidget(ReferenceTabKinds::tables);
    case LoadTab::waiter:
        return new ReferenceApiWidget(ReferenceTabKinds::waiters);
    case LoadTab::taxonomy:
        return new ReferenceApiWidget(ReferenceTabKinds::taxonomies);
    case LoadTab::typeOfService:
        return new ReferenceApiWidget(ReferenceTabKinds::typesOfService);
    case LoadTab::locationPriceGroup:
        return new ReferenceApiWidget(ReferenceTabKinds::locationPriceGroups);
    case LoadTab::brand:
        return new ReferenceApiWidget(ReferenceTabKinds::brands);
    case LoadTab::unit:
        return new ReferenceApiWidget(ReferenceTabKinds::units);
    case LoadTab::warranties:
        return new ReferenceApiWidget(ReferenceTabKinds::warranties);
    }
    return nullptr;
}

} // namespace

LoadBackendDataScreen::LoadBackendDataScreen(QWidget* parent)
    : QWidget(parent), m_state(new LoadBackendDataScreenState(this)) {
    setObjectName("LoadBackendDataScreen");
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(new TopBarWidget(this));

    auto* chipScroll = new QScrollArea(this);
    chipScroll->setFixedHeight(60);
    chipScroll->setFrameShape(QFrame::NoFrame);
    // The row is stretched to the viewport while the chips fit, and scrolls sideways once their
    // minimum width exceeds it.
    chipScroll->setWidgetResizable(true);
    chipScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* chipRow = new QWidget(chipScroll);
    auto* chips = new QHBoxLayout(chipRow);
    const QString primary = ButtonStyle::primaryColor().name();
    for (int i = 0; i < static_cast<int>(m_state->visibleTabs().size()); ++i) {
        const QString title = QString::fromUtf8(m_state->visibleTabs()[static_cast<size_t>(i)].title);
        auto* chip = new QPushButton(title, chipRow);
        chip->setObjectName(title);
        chip->setCheckable(true);
        chip->setCursor(Qt::PointingHandCursor);
        chip->setStyleSheet(
            "QPushButton { background: #EEEEEE; color: black; border-radius: 14px; padding: 6px 14px; }"
            "QPushButton:checked { background: " +
            primary + "; color: white; }");
        // A checkable button toggles before clicked is emitted, so pressing the selected chip has
        // already unchecked it. When select() returns false the check is put back. setChecked()
        // does not emit clicked, so this cannot loop.
        connect(chip, &QPushButton::clicked, this, [this, i] {
            if (!m_state->select(i))
                m_chips[i]->setChecked(true); // the selected chip stays selected
        });
        chips->addWidget(chip);
        m_chips.append(chip);
    }
    chips->addStretch();
    chipScroll->setWidget(chipRow);
    column->addWidget(chipScroll);
    column->addSpacing(8);

    auto* card = new QFrame(this);
    card->setObjectName("TabCard");
    // The rule is tied to the object name because QLabel derives from QFrame: a bare QFrame rule
    // would also style the labels inside the tabs.
    card->setStyleSheet("QFrame#TabCard { background: white; border-radius: 12px; }");
    m_card = new QVBoxLayout(card);
    column->addWidget(card, 1);

    // showSelected() needs m_chips filled and m_card set, so it comes last. The direct call draws
    // the initial selection, for which no signal is awaited.
    connect(m_state, &LoadBackendDataScreenState::selectedChanged, this,
            &LoadBackendDataScreen::showSelected);
    showSelected();
}

void LoadBackendDataScreen::showSelected() {
    // One pass leaves exactly the selected position checked: with position 2, chip 2 is checked
    // and the others are cleared, including the one just left.
    for (int i = 0; i < m_chips.size(); ++i)
        m_chips[i]->setChecked(i == m_state->selectedPosition());
    // The tab that is left goes with its state; what it started drops its redraws.
    delete m_tab;
    // Destroying a widget also removes it from its layout, so the card is empty now. The pointer
    // is cleared so that it does not dangle while the next tab is being constructed.
    m_tab = nullptr;
    const LoadTabEntry* entry = m_state->selectedTab();
    // Without an entry a label stands in as m_tab, so currentTab() returns that label and the next
    // call deletes it like a tab.
    if (!entry) {
        auto* none = new QLabel(tr("No data available."));
        none->setAlignment(Qt::AlignCenter);
        m_tab = none;
    } else {
        m_tab = makeTab(entry->tab);
    }
    // Adding the widget to the layout makes the card its parent, so it is also destroyed with the
    // screen if no later switch deletes it.
    m_card->addWidget(m_tab);
}

void LoadBackendDataScreen::registerRoute() {
    AppNavigator::registerRoute(RouteNames::loadBackendDataScreen,
                                [](const Json&) -> QWidget* { return new LoadBackendDataScreen(); });
}
