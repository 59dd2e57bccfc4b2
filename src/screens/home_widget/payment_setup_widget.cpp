#include "screens/home_widget/payment_setup_widget.h"

#include "helpers/json.h"
#include "screens/home_widget/product_show_widget.h"

#include <QLabel>
#include <QVBoxLayout>

PaymentSetupWidget::PaymentSetupWidget(Json& cart, const OrderEdit& sale, std::shared_ptr<SalesReads> reads,
                                       QWidget* parent)
    : QWidget(parent) {
    setObjectName("PaymentSetupWidget");
    m_received = sale;
    m_received.cart = Json::array(); // the cart itself is shared, not kept here
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_cartPanel = new ProductShowWidget(cart, sale.typeOfServiceId, sale.contactId, std::move(reads), this);
    column->addWidget(m_cartPanel, 1);
    m_subTotalLabel = new QLabel(this);
    m_subTotalLabel->setObjectName("SubTotal");
    m_subTotalLabel->setText(QStringLiteral("﷼ 0.00"));
    column->addWidget(m_subTotalLabel);
    auto& state = m_cartPanel->state();
    connect(&state, &ProductShowWidgetState::totalPriceChanged, this, [this](double total) {
        m_subTotal = total;
        m_subTotalLabel->setText(QStringLiteral("﷼ ") + QString::fromStdString(JsonUtil::fixed2(total)));
    });
    connect(&state, &ProductShowWidgetState::contactSelected, this,
            [this](long long id) { m_received.contactId = id; });
    connect(&state, &ProductShowWidgetState::serviceSelected, this,
            [this](const QString& id) { m_received.typeOfServiceId = id.toStdString(); });
    m_subTotal = state.totalPrice();
    m_subTotalLabel->setText(QStringLiteral("﷼ ") + QString::fromStdString(JsonUtil::fixed2(m_subTotal)));
}
