/*
 * Shows the stock products as cards under a search field and edits one product's stock rows in a
 * popup. The screen draws what m_state holds and redraws on its signals: typing calls
 * filterProducts(), shownProductsChanged rebuilds the cards, and a card's button awaits
 * openStockPopup(), with popupReady building the popup. Inside the popup the typed text is written
 * straight into the state's rows, while rowsChanged refills the table from them. Work that is
 * awaited holds the screen through a QPointer, because the screen or popup may be gone when it
 * ends.
 */
#include "screens/stock/stock_screen.h"

#include "screens/app_navigator.h"
#include "screens/home_widget/top_bar_widget.h"
#include "screens/widgets/barrier_dialog.h"
#include "screens/widgets/icon_button_widget.h"
#include "screens/widgets/progress_ring.h"
#include "screens/widgets/symbols.h"
#include "shell/route_names.h"
#include "shell/shell_events.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// The order is a contract: these values index columnNames here and the values, hints and fields
// arrays in fillRows(), and they must match the popup's header labels. A new column has to be
// added to all of them at the same position.
enum Column { quantityColumn, unitCostColumn, expDateColumn, noteColumn };
const char* const columnNames[] = {"Quantity", "UnitCost", "ExpDate", "Note"};

} // namespace

StockScreen::StockScreen(QWidget* parent) : QWidget(parent) {
    setObjectName("StockScreen");
    auto* layout = new QVBoxLayout(this);
    auto* bar = new TopBarWidget(this);
    bar->setFixedHeight(60);
    layout->addWidget(bar);

    layout->addWidget(new QLabel(tr("Search Product"), this));
    m_search = new QLineEdit(this);
    m_search->setObjectName("SearchProduct");
    m_search->setPlaceholderText(tr("Search Product"));
    m_search->addAction(Symbols::standard(QStyle::SP_FileDialogContentsView), QLineEdit::TrailingPosition);
    layout->addWidget(m_search);

    m_loading = new ProgressRing(40, 4, QColor(0xFF05549B), this);
    m_loading->setObjectName("Loading");
    m_loading->hide();
    layout->addWidget(m_loading, 0, Qt::AlignCenter);

    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    auto* cards = new QWidget(scroll);
    m_cards = new QVBoxLayout(cards);
    // This stretch stays the last item of the layout. It keeps a short list of cards at the top,
    // and showCards() relies on it when it clears and refills the list.
    m_cards->addStretch(1);
    scroll->setWidget(cards);
    layout->addWidget(scroll, 1);

    connect(m_search, &QLineEdit::textChanged, this,
            [this](const QString& text) { m_state.filterProducts(text.toStdString()); });
    connect(&m_state, &StockScreenState::loadingChanged, m_loading, &QWidget::setVisible);
    connect(&m_state, &StockScreenState::shownProductsChanged, this, &StockScreen::showCards);
    connect(&m_state, &StockScreenState::popupReady, this, &StockScreen::showStockPopup);
    // told() can be empty when the signal comes, so it is tested before it is dereferenced.
    connect(&m_state, &StockScreenState::toldChanged, this, [this] {
        if (m_state.told())
            tell(*m_state.told());
    });
    // Comes after the connections, so that signals sent during the call already reach the widgets.
    m_state.fetchProducts();
}

BarrierDialog* StockScreen::popup() const {
    return m_popup;
}

void StockScreen::registerRoute() {
    AppNavigator::registerRoute(RouteNames::stockScreen,
                                [](const Json&) -> QWidget* { return new StockScreen(); });
}

void StockScreen::tell(const ScreenOutcome& outcome) {
    ShellEvents::installed().show(outcome);
}

// Throws away the old cards and builds new ones from the state's shown products, in their order.
// Nothing is kept in the cards themselves, so a rebuild loses no data.
void StockScreen::showCards() {
    // Stops at one item, which is the stretch. takeAt() hands over only the layout item, so the
    // card widget and the item are deleted separately; without the first delete the old card would
    // stay on screen.
    while (m_cards->count() > 1) {
        QLayoutItem* item = m_cards->takeAt(0);
        delete item->widget();
        delete item;
    }
    int index = 0;
    for (const ProductModel& product : m_state.shownProducts()) {
        auto* card = new QFrame();
        card->setObjectName(QStringLiteral("ProductCard%1").arg(product.id));
        card->setFrameShape(QFrame::StyledPanel);
        auto* row = new QHBoxLayout(card);
        auto* texts = new QVBoxLayout();
        // The label holds rich text for the bold tags, so the name is escaped: "A<b" must appear
        // as typed and not be read as markup.
        auto* name =
            new QLabel(QStringLiteral("<b>%1</b>").arg(QString::fromStdString(product.name).toHtmlEscaped()));
        name->setObjectName("CardName");
        texts->addWidget(name);
        auto* sku = new QLabel(tr("SKU: ") + QString::fromStdString(product.sku));
        sku->setObjectName("CardSku");
        texts->addWidget(sku);
        row->addLayout(texts, 1);
        IconButtonOptions add;
        add.icon = Symbols::standard(QStyle::SP_FileDialogNewFolder);
        add.color = QColor(0xFF0D6EFD);
        add.label = tr("Add Stock");
        // Captures a copy of the product, because the list it came from can change while the card
        // is still there to be clicked.
        add.onTap = [this, product] {
            // The lambda captures nothing and takes what it needs as parameters. Parameters are
            // copied into the coroutine and live as long as it does, whereas captures would die
            // with `run` when onTap returns at the first suspension.
            auto run = [](QPointer<StockScreen> self, ProductModel chosen) -> QCoro::Task<void> {
                const ScreenOutcome outcome = co_await self->m_state.openStockPopup(std::move(chosen));
                // The QPointer is null if the screen was destroyed during the wait; then the
                // outcome is dropped.
                if (self)
                    self->tell(outcome);
            };
            run(this, product);
        };
        auto* button = new IconButtonWidget(add, card);
        button->setObjectName(QStringLiteral("AddStock%1").arg(product.id));
        row->addWidget(button);
        // Inserting at a rising index puts each card before the stretch, and the layout gives the
        // parentless card its parent.
        m_cards->insertWidget(index++, card);
    }
}

// Builds the popup from scratch each time, closing one that is still up. The dialog deletes itself
// on close, which also clears the m_popup QPointer. m_table and m_save are plain pointers into the
// popup, so they may be used only while it lives.
void StockScreen::showStockPopup() {
    if (m_popup)
        m_popup->close();
    m_popup = new BarrierDialog(this);
    m_popup->setObjectName("StockPopup");
    m_popup->setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(m_popup->panel());
    auto* heading = new QLabel(tr("Edit Stock Entries"), m_popup->panel());
    heading->setObjectName("Heading");
    QFont font = heading->font();
    font.setBold(true);
    font.setPointSize(font.pointSize() + 4);
    heading->setFont(font);
    layout->addWidget(heading);

    m_table = new QTableWidget(0, 4, m_popup->panel());
    m_table->setObjectName("StockTable");
    m_table->setHorizontalHeaderLabels({tr("Quantity"), tr("Unit Cost"), tr("Exp. Date"), tr("Note")});
    m_table->horizontalHeader()->setStyleSheet("QHeaderView::section { background: #28a745; color: white; }");
    m_table->verticalHeader()->hide();
    m_table->setMinimumWidth(640);
    layout->addWidget(m_table);

    auto* add =
        new QPushButton(Symbols::standard(QStyle::SP_FileDialogNewFolder), QString(), m_popup->panel());
    add->setObjectName("AddRow");
    add->setStyleSheet("background: #0d6efd;");
    connect(add, &QPushButton::clicked, this, [this] { m_state.addNewEntry(); });
    layout->addWidget(add, 0, Qt::AlignLeft);

    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    auto* cancel =
        new QPushButton(Symbols::standard(QStyle::SP_DialogCancelButton), tr("Cancel"), m_popup->panel());
    cancel->setObjectName("Cancel");
    cancel->setStyleSheet("color: white; background: #dc3545;");
    connect(cancel, &QPushButton::clicked, m_popup, &QDialog::reject);
    m_save = new QPushButton(tr("Save"), m_popup->panel());
    m_save->setObjectName("Save");
    m_save->setStyleSheet("color: white; background: #28a745;");
    // Follows the same pattern as the card button: the screen travels as a QPointer parameter. The
    // outcome is told only if both the screen and a popup still exist when the save ends.
    connect(m_save, &QPushButton::clicked, this, [this] {
        auto run = [](QPointer<StockScreen> self) -> QCoro::Task<void> {
            const ScreenOutcome outcome = co_await self->m_state.saveChanges();
            if (self && self->m_popup)
                self->tell(outcome);
        };
        run(this);
    });
    buttons->addWidget(cancel);
    buttons->addWidget(m_save);
    layout->addLayout(buttons);

    // The popup is the context object here and for popupSaved, so these connections end with it
    // and fillRows() is not called through them on a destroyed table.
    connect(&m_state, &StockScreenState::rowsChanged, m_popup, [this] { fillRows(); });
    // Save is disabled while a save runs, so a second click cannot start another one.
    connect(&m_state, &StockScreenState::savingChanged, m_save,
            [this](bool saving) { m_save->setDisabled(saving); });
    connect(&m_state, &StockScreenState::popupSaved, m_popup, [this] { m_popup->accept(); });
    // finished() is emitted for accept and reject alike, so the state hears of the end of the
    // popup after a save as well as after Cancel.
    connect(m_popup, &QDialog::finished, this, [this] { m_state.popupClosed(); });
    // Rows that were ready before the connection above existed are not announced again, so the
    // first fill is done by hand.
    fillRows();
    m_popup->open();
}

// Gives every cell a new line edit filled from the state; setCellWidget() replaces and deletes the
// previous one. Typed text survives, because each edit has already been written to its row. What
// does not survive is the focus and cursor of the field being edited.
void StockScreen::fillRows() {
    auto& rows = m_state.rows();
    m_table->setRowCount(int(rows.size()));
    for (int r = 0; r < int(rows.size()); ++r) {
        const StockScreenState::Row& row = rows[size_t(r)];
        const std::string* values[] = {&row.quantity, &row.unitCost, &row.expDate, &row.note};
        const QString hints[] = {tr("Quantity"), tr("Unit Cost"), tr("Exp. Date"), tr("Note")};
        for (int c = 0; c < 4; ++c) {
            auto* field = new QLineEdit(QString::fromStdString(*values[c]));
            // The object name joins column and row: column 1 in row 2 becomes "UnitCost2".
            field->setObjectName(QStringLiteral("%1%2").arg(columnNames[c]).arg(r));
            field->setFrame(false);
            field->setPlaceholderText(hints[c]);
            // The date is not typed. The field carries its row number as a property, and
            // eventFilter() uses that to open the choice for the right row.
            if (c == expDateColumn) {
                field->setReadOnly(true);
                field->setProperty("row", r);
                field->installEventFilter(this);
            } else {
                // textEdited fires only for the user's typing, not for text set by code. The slot
                // keeps indexes instead of a reference to the row, since the row list may move its
                // elements when it grows.
                connect(field, &QLineEdit::textEdited, this, [this, r, c](const QString& text) {
                    // A field can outlive its row if the list has shrunk but the table is not
                    // refilled yet; such an edit is ignored.
                    if (r >= int(m_state.rows().size()))
                        return;
                    StockScreenState::Row& target = m_state.rows()[size_t(r)];
                    std::string* fields[] = {&target.quantity, &target.unitCost, &target.expDate,
                                             &target.note};
                    *fields[c] = text.toStdString();
                });
            }
            if (c == quantityColumn || c == unitCostColumn) {
                field->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
                // A cell has no room for a line under it: a red frame, the reason on hover.
                const std::optional<std::string>& error =
                    c == quantityColumn ? row.quantityError : row.unitCostError;
                if (error) {
                    field->setStyleSheet(QStringLiteral("border: 1px solid #D32F2F;"));
                    field->setToolTip(QString::fromStdString(*error));
                }
            }
            m_table->setCellWidget(r, c, field);
        }
    }
}

// Turns a mouse press on an expiry field into pickExpiryDate() for its row. Only those fields have
// the "row" property, so other watched objects fall through. Returning true consumes the press,
// and the line edit never sees it.
bool StockScreen::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonPress && watched->property("row").isValid()) {
        m_state.pickExpiryDate(watched->property("row").toInt());
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
