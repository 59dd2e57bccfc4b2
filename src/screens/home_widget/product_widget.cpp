#include "screens/home_widget/product_widget.h"

#include "helpers/app_globals.h"
#include "helpers/language.h"
#include "screens/home_widget/add_product_modal_widget.h"
#include "screens/home_widget/variation_popup.h"
#include "screens/product/product_form.h"
#include "state/home_widget/product_list_widget_state.h"
#include "state/home_widget/product_widget_state.h"
#include "state/product/add_product_widget_state.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>
#include <QWindow>

namespace {

// A square card: picture under a dark veil, name at the bottom left, price
// at the top right.
class ProductCardButton : public QPushButton {
public:
    explicit ProductCardButton(QWidget* parent) : QPushButton(parent) {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(8, 8, 8, 8);
        m_price = new QLabel(this);
        m_price->setObjectName("CardPrice");
        m_price->setTextFormat(Qt::PlainText);
        m_price->setStyleSheet("background-color: rgba(0,0,0,179); color: white; font-weight: bold; "
                               "font-size: 12px; padding: 2px 4px;");
        m_name = new QLabel(this);
        m_name->setObjectName("CardName");
        m_name->setTextFormat(Qt::PlainText);
        m_name->setWordWrap(true);
        m_name->setStyleSheet("color: white; font-weight: bold; font-size: 14px; background: transparent;");
        layout->addWidget(m_price, 0, Qt::AlignRight | Qt::AlignTop);
        layout->addStretch();
        layout->addWidget(m_name, 0, Qt::AlignLeft | Qt::AlignBottom);
        m_price->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_name->setAttribute(Qt::WA_TransparentForMouseEvents);
        connect(this, &QPushButton::pressed, this, [this]() { m_pressed = m_shown; });
    }
    // The product the card showed when it was pressed: its click acts on
    // that one, though the grid filled the card anew before the release.
    const ProductModel& pressedProduct() const { return m_pressed; }
    void show(const ProductWidgetState::Card& card) {
        m_shown = card.product;
        m_name->setText(
            QString::fromStdString(ProductWidgetState::displayName(card.product, currentLanguage())));
        m_price->setVisible(card.priceText.has_value());
        m_price->setText(card.priceText ? QString::fromStdString(*card.priceText) : QString());
        QString style = "QPushButton { border-radius: 8px; background-color: #616161; ";
        if (card.picture)
            style += "border-image: url(\"" + QString::fromStdString(*card.picture).replace('"', "") +
                     "\") 0 0 0 0 stretch stretch; ";
        style += "}";
        // Setting a style sheet polishes the card again, even an equal one:
        // only a new picture needs it.
        if (style != styleSheet())
            setStyleSheet(style);
    }
    QLabel* nameLabel() const { return m_name; }
    QSize sizeHint() const override { return {120, 120}; }

private:
    QLabel* m_price;
    QLabel* m_name;
    ProductModel m_shown;
    ProductModel m_pressed;
};

} // namespace

ProductWidget::ProductWidget(ProductListWidgetState& list, ProductWidgetState& state, QWidget* parent)
    : QWidget(parent), m_list(list), m_state(state) {
    setObjectName("ProductWidget");
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    // A tap on a card or between them leaves the keyboard where it was (the
    // search box): a scroll area takes it on a click by default, and the
    // next scan would then be lost.
    m_scroll->setFocusPolicy(Qt::NoFocus);
    // The cards are placed here, not by the scroll area: their width comes
    // from the area's width with the vertical bar's room always kept, so
    // the bar showing or going never changes what needs it.
    m_scroll->setWidgetResizable(false);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_body = new QWidget(m_scroll);
    m_body->resize(0, 0); // empty until the first cards are placed
    m_scroll->setWidget(m_body);
    m_scroll->installEventFilter(this);
    column->addWidget(m_scroll);

    connect(&m_state, &ProductWidgetState::cardsReset, this, &ProductWidget::rebuild);
    connect(&m_state, &ProductWidgetState::cardChanged, this, &ProductWidget::refreshCard);
    connect(&m_state, &ProductWidgetState::variationPopupRequested, this, &ProductWidget::openVariationPopup);
    connect(&m_list, &ProductListWidgetState::addProductRequested, this, &ProductWidget::openAddProduct);
}

void ProductWidget::rebuild() {
    // Every keystroke brings a new grid: the cards on show are filled with
    // the new products rather than built again, and only a surplus is
    // deleted (a hidden card would still be found among the children).
    const auto& cards = m_state.cards();
    while (m_cards.size() > cards.size()) {
        delete m_cards.back();
        m_cards.pop_back();
    }
    for (size_t i = 0; i < cards.size(); ++i) {
        if (i == m_cards.size()) {
            auto* card = new ProductCardButton(m_body);
            card->setFocusPolicy(Qt::NoFocus);
            connect(card, &QPushButton::clicked, this,
                    [this, card]() { m_state.tapProduct(card->pressedProduct()); });
            card->setVisible(true);
            m_cards.push_back(card);
        }
        m_cards[i]->setObjectName(QString::fromStdString(cards[i].product.name));
        static_cast<ProductCardButton*>(m_cards[i])->show(cards[i]);
    }
    placeCards();
}

std::function<QWidget*()> ProductWidget::aimOf(QWidget* pressed) {
    const auto& shown = m_state.cards();
    for (size_t i = 0; i < m_cards.size() && i < shown.size(); ++i) {
        if (m_cards[i] != pressed && !m_cards[i]->isAncestorOf(pressed))
            continue;
        return [self = QPointer<ProductWidget>(this), product = shown[i].product]() -> QWidget* {
            if (!self)
                return nullptr;
            const auto card = self->m_state.letGoPress(product);
            return card && *card < self->m_cards.size() ? self->m_cards[*card] : nullptr;
        };
    }
    return {};
}

bool ProductWidget::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_scroll && event->type() == QEvent::Resize)
        placeCards();
    return QWidget::eventFilter(watched, event);
}

void ProductWidget::placeCards() {
    // Four square cards a row, 8 apart and 8 from the edges. The width is
    // the area's less the vertical bar's room, whether the bar shows or not.
    constexpr int gap = 8;
    const QScrollBar* bar = m_scroll->verticalScrollBar();
    const bool overlaid = bar->style()->pixelMetric(QStyle::PM_ScrollView_ScrollBarOverlap, nullptr, bar) > 0;
    const int width =
        qMax(0, m_scroll->maximumViewportSize().width() - (overlaid ? 0 : bar->sizeHint().width()));
    const int side = qMax(1, (width - 5 * gap) / 4);
    for (size_t i = 0; i < m_cards.size(); ++i) {
        const int row = static_cast<int>(i / 4);
        const int column = static_cast<int>(i % 4);
        m_cards[i]->setGeometry(gap + column * (side + gap), gap + row * (side + gap), side, side);
    }
    const int rows = static_cast<int>((m_cards.size() + 3) / 4);
    const QSize size(width, rows ? gap + rows * (side + gap) : 0);
    // Set at once, not by a layout request posted behind the frame's paint:
    // the frame would be painted with the old size and then again, the
    // screen with it, once the scroll bar came.
    if (m_body->size() != size)
        m_body->resize(size);
}

void ProductWidget::refreshCard(int index) {
    if (index < 0 || static_cast<size_t>(index) >= m_cards.size())
        return;
    static_cast<ProductCardButton*>(m_cards[static_cast<size_t>(index)])
        ->show(m_state.cards()[static_cast<size_t>(index)]);
}

void ProductWidget::openAddProduct(const QString& sku) {
    // One dialog at a time, and none while the cashier may not add products.
    if (m_addProduct || AppGlobals::isHidden("addNewProduct"))
        return;
    auto* dialog = new QDialog(this);
    dialog->setObjectName("AddProductDialog");
    dialog->setWindowTitle(QStringLiteral("Add Product"));
    dialog->resize(600, 600);
    auto* column = new QVBoxLayout(dialog);
    auto* bar = new QHBoxLayout();
    auto* title = new QLabel(QStringLiteral("Add Product"), dialog);
    QFont font = title->font();
    font.setBold(true);
    title->setFont(font);
    auto* close = new QPushButton(QStringLiteral("✕"), dialog);
    close->setObjectName("Close");
    // Only a click closes the offer: keys typed into it never reach this
    // button, and Return presses no default button of the dialog.
    close->setFocusPolicy(Qt::NoFocus);
    close->setAutoDefault(false);
    connect(close, &QPushButton::clicked, dialog, &QDialog::reject);
    bar->addWidget(title);
    bar->addStretch();
    bar->addWidget(close);
    column->addLayout(bar);
    auto* form = new AddProductModalWidget(sku, dialog);
    column->addWidget(form, 1);
    // Saved: the dialog closes onto the same sale, whose search box is
    // emptied for the new product's code.
    connect(form->state(), &AddProductWidgetState::finished, this,
            [this]() { m_list.reloadFirstProducts(); });
    // A scanner's code is the next item of the sale, not the new product's:
    // its keys are held from the first one until the burst is told from a
    // person's typing (into the form as it opened). The keys that still
    // reach the offer once it closed are the sale's too.
    new ScanBurstFilter(
        dialog, [dialog](const QWidget* widget) { return widget == dialog || dialog->isAncestorOf(widget); },
        [this, dialog, form](const std::vector<ScanBurstFilter::Key>& keys,
                             std::optional<quint64> returnStamp) {
            switch (form->state()->scanArrived(ScanBurstFilter::textOf(keys))) {
            case AddProductWidgetState::Scan::handedOn:
                dialog->reject();
                emit scanPassedOn(keys, returnStamp);
                return ScanBurstFilter::Burst::taken;
            case AddProductWidgetState::Scan::refused:
                return ScanBurstFilter::Burst::taken;
            case AddProductWidgetState::Scan::kept:
                break;
            }
            return ScanBurstFilter::Burst::typed;
        },
        [this](const std::vector<ScanBurstFilter::Key>& keys) { emit keysPassedOn(keys); });
    connect(dialog, &QDialog::finished, this, [this, dialog]() {
        if (m_addProduct == dialog)
            m_addProduct = nullptr;
        dropWhenKeysLeave(dialog);
    });
    m_addProduct = dialog;
    // What is typed into the new offer lands in the new product's name.
    form->form()->nameField()->setFocus();
    dialog->open();
    emit addProductDialogOpened();
}

void ProductWidget::dropWhenKeysLeave(QDialog* dialog) {
    // The window system addresses every key made before it has moved the
    // keyboard to its window, and Qt drops those of a window it deleted: the
    // next code's first keys would be lost. Once another window has the
    // keyboard, the keys that were addressed to this one have all come.
    const auto drop = [dialog](QWindow* focus) {
        if (focus && focus != dialog->windowHandle() && !dialog->isVisible())
            dialog->deleteLater();
    };
    connect(qApp, &QGuiApplication::focusWindowChanged, dialog, drop);
    drop(QGuiApplication::focusWindow());
}

void ProductWidget::openVariationPopup(const std::vector<VariationModel>& variations) {
    auto* popup = new VariationPopup(
        variations, [this](const std::string& id) { m_state.addVariation(id); }, this);
    popup->setAttribute(Qt::WA_DeleteOnClose);
    // Not modal: a click beside it must reach its closer.
    popup->show();
}
