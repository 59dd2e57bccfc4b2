#include "screens/home_widget/product_widget.h"

#include "helpers/app_globals.h"
#include "helpers/language.h"
#include "screens/home_widget/add_product_modal_widget.h"
#include "screens/home_widget/variation_popup.h"
#include "state/home_widget/product_list_widget_state.h"
#include "state/home_widget/product_widget_state.h"

#include <QCoreApplication>
#include <QDialog>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// A square card: picture under a dark veil, name at the bottom left, price
// at the top right.
class ProductCardButton : public QPushButton {
public:
    explicit ProductCardButton(QWidget* parent) : QPushButton(parent) {
        // Square at any width: on a small screen the cards shrink, four a row.
        setMinimumSize(48, 48);
        QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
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
    }
    void show(const ProductWidgetState::Card& card) {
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
    QSize minimumSizeHint() const override { return minimumSize(); }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return width; }

protected:
    // The column gives the width; the card takes it as its height too.
    void resizeEvent(QResizeEvent* event) override {
        QPushButton::resizeEvent(event);
        if (height() != width())
            setFixedHeight(width());
    }

public:
private:
    QLabel* m_price;
    QLabel* m_name;
};

} // namespace

ProductWidget::ProductWidget(ProductListWidgetState& list, ProductWidgetState& state, QWidget* parent)
    : QWidget(parent), m_list(list), m_state(state) {
    setObjectName("ProductWidget");
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_scroll = new QScrollArea(this);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    auto* body = new QWidget(m_scroll);
    m_grid = new QGridLayout(body);
    m_grid->setSpacing(8);
    m_grid->setAlignment(Qt::AlignTop);
    for (int column = 0; column < 4; ++column)
        m_grid->setColumnStretch(column, 1); // four equal columns, however few cards
    m_scroll->setWidget(body);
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
            auto* card = new ProductCardButton(m_grid->parentWidget());
            card->setFocusPolicy(Qt::NoFocus);
            connect(card, &QPushButton::clicked, this, [this, i]() { m_state.tap(i); });
            m_grid->addWidget(card, static_cast<int>(i / 4), static_cast<int>(i % 4));
            m_cards.push_back(card);
        }
        m_cards[i]->setObjectName(QString::fromStdString(cards[i].product.name));
        static_cast<ProductCardButton*>(m_cards[i])->show(cards[i]);
    }
    settleLayout();
}

void ProductWidget::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    settleLayout();
}

void ProductWidget::settleLayout() {
    // The grid's size and the scroll bar settled now, not by the layout
    // requests posted behind the frame's paint: the frame would be painted
    // with the old size and then again, the screen with it, once the scroll
    // bar came.
    m_grid->activate();
    QCoreApplication::sendPostedEvents(m_scroll->viewport(), QEvent::LayoutRequest);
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
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->resize(600, 600);
    auto* column = new QVBoxLayout(dialog);
    auto* bar = new QHBoxLayout();
    auto* title = new QLabel(QStringLiteral("Add Product"), dialog);
    QFont font = title->font();
    font.setBold(true);
    title->setFont(font);
    auto* close = new QPushButton(QStringLiteral("✕"), dialog);
    close->setObjectName("Close");
    connect(close, &QPushButton::clicked, dialog, &QDialog::reject);
    bar->addWidget(title);
    bar->addStretch();
    bar->addWidget(close);
    column->addLayout(bar);
    column->addWidget(new AddProductModalWidget(sku, dialog), 1);
    m_addProduct = dialog;
    dialog->open();
}

void ProductWidget::openVariationPopup(const std::vector<VariationModel>& variations) {
    auto* popup = new VariationPopup(
        variations, [this](const std::string& id) { m_state.addVariation(id); }, this);
    popup->setAttribute(Qt::WA_DeleteOnClose);
    popup->open();
}
