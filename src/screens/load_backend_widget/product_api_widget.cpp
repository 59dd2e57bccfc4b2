/*
 * Shows the product tab's records in four sections and lets the user load them, delete them and
 * edit kitchen IDs. The state holds the data and its signals drive the redraw methods: lists,
 * counts and loading, and the cut-load notice each have their own path. Products are built as
 * widgets in a grid because their cards can hold an input field, while the other sections are list
 * views over the state's models. A stacked widget swaps the sections for a progress page during
 * loading. Loading and deleting are coroutines that may finish after the widget is gone.
 */
#include "screens/load_backend_widget/product_api_widget.h"

#include "helpers/app_globals.h"
#include "screens/load_backend_widget/card_delegate.h"
#include "screens/widgets/app_button.h"
#include "screens/widgets/button_style.h"
#include "screens/widgets/progress_ring.h"
#include "shell/shell_events.h"
#include "state/load_backend_widget/product_api_widget_state.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

constexpr int productColumns = 4;

QLabel* sizedLabel(const QString& text, int pixelSize, bool bold, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    QFont font = label->font();
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    label->setFont(font);
    return label;
}

} // namespace

ProductApiWidget::ProductApiWidget(QWidget* parent)
    : QWidget(parent), m_state(new ProductApiWidgetState(this)) {
    setObjectName("Product");
    auto* column = new QVBoxLayout(this);

    auto* buttons = new QHBoxLayout();
    AppButtonOptions load;
    load.label = tr("Load From Online");
    // The returned task is dropped, which does not cancel the coroutine. It runs on after the
    // press, and loadFinished tells when it ends.
    load.onPressed = [this] { _loadFromOnline(); };
    m_loadButton = new AppButton(load, this);
    m_loadButton->setObjectName("Load From Online");
    buttons->addWidget(m_loadButton);
    buttons->addStretch();
    AppButtonOptions wipe;
    wipe.label = tr("Delete All");
    wipe.type = ButtonType::danger;
    wipe.onPressed = [this] { _deleteAllProducts(); };
    m_deleteButton = new AppButton(wipe, this);
    m_deleteButton->setObjectName("Delete All");
    buttons->addWidget(m_deleteButton);
    column->addLayout(buttons);

    auto* sizeRow = new QHBoxLayout();
    sizeRow->addWidget(new QLabel(tr("Items per page: "), this));
    m_pageSize = new QComboBox(this);
    m_pageSize->setObjectName("Items per page");
    for (int size : ProductApiWidgetState::pageSizes)
        m_pageSize->addItem(QString::number(size), size);
    // findData() gives -1 for a size that is not among the choices, which leaves the box with no
    // selection.
    m_pageSize->setCurrentIndex(m_pageSize->findData(m_state->pageSize()));
    // activated fires for a user's choice only, so setting the index in code does not call
    // setPageSize().
    connect(m_pageSize, &QComboBox::activated, this,
            [this](int index) { m_state->setPageSize(m_pageSize->itemData(index).toInt()); });
    sizeRow->addWidget(m_pageSize);
    sizeRow->addStretch();
    column->addLayout(sizeRow);

    m_cutLoad = new QLabel(this);
    m_cutLoad->setObjectName("CutLoadNotice");
    m_cutLoad->setWordWrap(true);
    m_cutLoad->setStyleSheet(QStringLiteral("color: %1; font-weight: bold;")
                                 .arg(ButtonStyle::colors(ButtonType::danger).background.name()));
    column->addWidget(m_cutLoad);

    // The order of adding matters: the busy page gets index 0 and the sections get index 1, and
    // redraw() and isShowingProgress() use those numbers.
    m_pages = new QStackedWidget(this);
    auto* busy = new QWidget(m_pages);
    auto* busyLayout = new QVBoxLayout(busy);
    busyLayout->addStretch();
    busyLayout->addWidget(new ProgressRing(40, 4, ButtonStyle::primaryColor(), busy), 0, Qt::AlignCenter);
    m_progress = sizedLabel(QString(), 16, false, busy);
    m_progress->setObjectName("Progress");
    busyLayout->addWidget(m_progress, 0, Qt::AlignCenter);
    busyLayout->addStretch();
    m_pages->addWidget(busy);

    auto* scroll = new QScrollArea(m_pages);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* page = new QWidget(scroll);
    auto* sections = new QVBoxLayout(page);
    // A null model gives this section no list view. The grid added next takes its place, and must
    // be added before the variations so that it stands under the products' title.
    m_products = addSection(page, tr("No products found."), nullptr, QString());
    m_productCards = new QWidget(page);
    m_productGrid = new QGridLayout(m_productCards);
    m_productGrid->setSpacing(10);
    m_productGrid->setContentsMargins(0, 0, 0, 0);
    page->layout()->addWidget(m_productCards);
    m_variations = addSection(page, tr("No variations found."), m_state->variations(), "VariationCards");
    m_locations = addSection(page, tr("No locations found."), m_state->locations(), "LocationCards");
    m_combos =
        addSection(page, tr("No combo variations found."), m_state->comboVariations(), "ComboVariationCards");
    sections->addStretch();
    scroll->setWidget(page);
    m_pages->addWidget(scroll);
    column->addWidget(m_pages, 1);

    // The signals are connected and the lists drawn before start(), so that changes it reports are
    // not missed. The closing redraw() shows the loading state that start() leaves behind.
    connect(m_state, &ProductApiWidgetState::loadingChanged, this, &ProductApiWidget::redraw);
    connect(m_state, &ProductApiWidgetState::countsChanged, this, &ProductApiWidget::redraw);
    connect(m_state, &ProductApiWidgetState::listsChanged, this, &ProductApiWidget::redrawLists);
    connect(m_state, &ProductApiWidgetState::cutLoadChanged, this, &ProductApiWidget::redrawCutLoad);
    redrawCutLoad();
    redrawLists();
    m_state->start();
    redraw();
}

// Appends a title, the empty text and, if a model is given, a list view to the page's layout, so
// the order of calls is the order on screen. The page owns these widgets and the returned Section
// merely points to them. Without a model its view stays null.
ProductApiWidget::Section ProductApiWidget::addSection(QWidget* page, const QString& empty,
                                                       CardListModel* model, const QString& viewName) {
    Section section{};
    section.title = sizedLabel(QString(), 18, true, page);
    page->layout()->addWidget(section.title);
    section.empty = new QLabel(empty, page);
    page->layout()->addWidget(section.empty);
    if (model) {
        section.view = new QListView(page);
        section.view->setObjectName(viewName);
        section.view->setViewMode(QListView::IconMode);
        section.view->setFlow(QListView::LeftToRight);
        section.view->setWrapping(true);
        // Adjust lays the cards out again when the view is resized, so the number per line follows
        // the width.
        section.view->setResizeMode(QListView::Adjust);
        section.view->setMovement(QListView::Static);
        // The view may measure one item and reuse the result, which is right only while
        // CardDelegate gives each row the same size.
        section.view->setUniformItemSizes(true);
        section.view->setSpacing(5);
        section.view->setSelectionMode(QAbstractItemView::NoSelection);
        section.view->setMinimumHeight(200);
        // A view does not take ownership of its delegate, so the view is made its parent to have
        // both destroyed together.
        section.view->setItemDelegate(new CardDelegate(150, section.view));
        section.view->setModel(model);
        page->layout()->addWidget(section.view);
    }
    return section;
}

// The index must lie within products(), as it is used unchecked. The card is returned outside any
// layout, with m_productCards as its parent.
QWidget* ProductApiWidget::productCard(int index) {
    const ProductModel& product = m_state->products()[static_cast<size_t>(index)];
    auto* card = new QFrame(m_productCards);
    card->setObjectName(QString::number(product.id));
    // The selector names this one card; a plain QFrame rule would put a border round its labels
    // too, since QLabel is a QFrame.
    card->setStyleSheet("QFrame#" + card->objectName() +
                        " { background: white; border: 1px solid #E0E0E0; "
                        "border-radius: 8px; }");
    auto* layout = new QVBoxLayout(card);
    layout->addWidget(sizedLabel(QString::fromStdString(product.name), 16, true, card));
    auto* id = sizedLabel("ID: " + QString::number(product.id), 14, false, card);
    id->setStyleSheet("color: grey;");
    layout->addWidget(id);
    if (!AppGlobals::isHidden("kitchenDisplay")) {
        auto* row = new QHBoxLayout();
        row->addWidget(new QLabel(tr("Kitchen ID: "), card));
        auto* field = new QLineEdit(card);
        field->setObjectName("Kitchen ID");
        // This asks input methods for digits but does not filter the text, so editKitchenId() can
        // receive any string, including an empty one.
        field->setInputMethodHints(Qt::ImhDigitsOnly);
        field->setMaximumWidth(80);
        if (product.kitchenId)
            field->setText(QString::number(*product.kitchenId));
        // The handler keeps a copy of the id, not the product reference, because the state's list
        // may have changed by the time the user types.
        const long long productId = product.id;
        // Connected after the field is filled, so showing a stored kitchen ID does not count as an
        // edit.
        connect(field, &QLineEdit::textChanged, this,
                [this, productId](const QString& text) { m_state->editKitchenId(productId, text); });
        row->addWidget(field);
        layout->addLayout(row);
    }
    return card;
}

void ProductApiWidget::redraw() {
    // The text is set whether or not the busy page is showing, so it is current when the page
    // appears. With 40 stored of 200 it reads "Loading 40 / 200".
    m_progress->setText("Loading " + QString::number(m_state->storedCount()) + " / " +
                        QString::number(m_state->totalCount()));
    m_pages->setCurrentIndex(m_state->isLoading() ? 0 : 1);
}

void ProductApiWidget::redrawLists() {
    // takeAt() hands over the layout item but not the widget's fate: deleting only the item would
    // leave the old card as a child of m_productCards.
    while (QLayoutItem* item = m_productGrid->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const int products = static_cast<int>(m_state->products().size());
    // Cards fill the grid row by row: with four columns, index 5 goes to row 5 / 4 = 1 and column
    // 5 % 4 = 1.
    for (int i = 0; i < products; ++i)
        m_productGrid->addWidget(productCard(i), i / productColumns, i % productColumns);
    // The title's number comes from productCount(), while the empty text depends on the cards
    // built here, so the two need not agree.
    m_products.title->setText("📦 Products (" + QString::number(m_state->productCount()) + ")");
    m_products.empty->setVisible(products == 0);
    // Works only for sections that have a view, as it takes the count from the view's model; the
    // products section is therefore handled separately above.
    const auto show = [](Section& section, const QString& title) {
        const int count = section.view->model()->rowCount();
        section.title->setText(title + " (" + QString::number(count) + ")");
        section.empty->setVisible(count == 0);
        section.view->setVisible(count > 0);
    };
    show(m_variations, "🛠 Variations");
    show(m_locations, "📍 Locations");
    show(m_combos, "🛒 Combo Variations");
    redraw();
}

bool ProductApiWidget::isShowingProgress() const {
    return m_pages->currentIndex() == 0;
}

QString ProductApiWidget::progressText() const {
    return m_progress->text();
}

QString ProductApiWidget::cutLoadText() const {
    // isVisibleTo() tells whether the label would show if this widget did, so the notice can be
    // read before the window is on screen.
    return m_cutLoad->isVisibleTo(this) ? m_cutLoad->text() : QString();
}

void ProductApiWidget::redrawCutLoad() {
    const QString text = QString::fromStdString(m_state->cutLoadNotice());
    m_cutLoad->setText(text);
    // An empty notice hides the label, so it takes up no room in the column.
    m_cutLoad->setVisible(!text.isEmpty());
}

QStringList ProductApiWidget::sectionTitles() const {
    return {m_products.title->text(), m_variations.title->text(), m_locations.title->text(),
            m_combos.title->text()};
}

// Layout items keep the order in which they were added, so the cards come back in the order of
// products().
QList<QWidget*> ProductApiWidget::productCards() const {
    QList<QWidget*> cards;
    for (int i = 0; i < m_productGrid->count(); ++i)
        cards.append(m_productGrid->itemAt(i)->widget());
    return cards;
}

QCoro::Task<void> ProductApiWidget::_loadFromOnline() {
    // Destroying the widget during the wait turns this pointer null. The outcome goes through
    // ShellEvents and needs no member, so it is shown either way; the signal is emitted only if
    // the widget remains.
    QPointer<ProductApiWidget> self(this);
    const ScreenOutcome outcome = co_await m_state->loadFromOnline();
    ShellEvents::installed().show(outcome);
    if (self)
        emit self->loadFinished();
}

QCoro::Task<void> ProductApiWidget::_deleteAllProducts() {
    // The same guard as for loading, but no outcome is passed to the shell here: the end is told
    // by deleteFinished alone.
    QPointer<ProductApiWidget> self(this);
    co_await m_state->deleteAll();
    if (self)
        emit self->deleteFinished();
}
