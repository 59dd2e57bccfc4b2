/*
 * Stacks the cart panel over the totals panel inside one scroll area and replaces the totals panel
 * when the state emits panelReplaced. The cart panel is built once and lives as long as the pane.
 * The collaborators are kept in m_checkout so that each new totals panel gets the same ones.
 */
#include "screens/home_widget/payment_setup_widget.h"

#include "helpers/log.h"
#include "screens/home_widget/amount_input_widget.h"
#include "screens/home_widget/product_show_widget.h"
#include "state/home_widget/sale/sale_session.h"

#include <QScrollArea>
#include <QVBoxLayout>

PaymentSetupWidget::PaymentSetupWidget(SaleSession& session, std::shared_ptr<SalesReads> reads,
                                       QWidget* parent)
    : PaymentSetupWidget(session, reads, AmountInputWidgetState::Collaborators{}, parent) {}

PaymentSetupWidget::PaymentSetupWidget(SaleSession& session, std::shared_ptr<SalesReads> reads,
                                       AmountInputWidgetState::Collaborators checkout, QWidget* parent)
    : QWidget(parent), m_session(session), m_checkout(std::move(checkout)),
      m_state(new PaymentSetupWidgetState(session, this)) {
    setObjectName("PaymentSetupWidget");
    // Must come before reads is moved into the cart panel below, which leaves it empty.
    if (!m_checkout.reads)
        m_checkout.reads = reads;
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setFocusPolicy(Qt::NoFocus); // a tap between the fields keeps the keyboard where it was
    auto* content = new QWidget(scroll);
    m_column = new QVBoxLayout(content);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(20);
    scroll->setWidget(content);
    outer->addWidget(scroll);

    m_cartPanel = new ProductShowWidget(session, std::move(reads), content);
    m_column->addWidget(m_cartPanel, 1);
    connect(m_state, &PaymentSetupWidgetState::panelReplaced, this, &PaymentSetupWidget::makeTotalsPanel);
    // The first panel is made directly; the signal serves the later replacements.
    makeTotalsPanel();
}

void PaymentSetupWidget::makeTotalsPanel() {
    // Null on the first call. Later the old panel is deleted from the event loop, so a handler of
    // its own that is still running can finish first.
    if (m_totals)
        m_totals->deleteLater();
    m_totals = new AmountInputWidget(m_session, m_checkout, m_column->parentWidget());
    connect(&m_totals->state(), &AmountInputWidgetState::finalTotalChanged, this,
            [](const QString& text) { Log::line("Final total: " + text.toStdString()); });
    // Added without stretch at the end of the column, so the cart panel, with stretch 1, takes the
    // spare height.
    m_column->addWidget(m_totals);
}
