/*
 * Extends the reference tab with sales deletion and a default invoice number. One state object
 * serves both the base class and this one, which keeps it under its own type as m_locations. The
 * constructor builds the controls, runs begin() and then fills the invoice field from the state.
 * Deletion runs as a coroutine that can outlive the widget, and it emits deleteSalesFinished at
 * each of its endings where the widget still exists.
 */
#include "screens/load_backend_widget/business_locations_api_widget.h"

#include "screens/widgets/app_button.h"
#include "screens/widgets/app_input.h"
#include "screens/widgets/delete_password_dialog.h"
#include "state/load_backend_widget/business_locations_api_widget_state.h"
#include "shell/shell_events.h"

#include <QCoro/QCoroSignal>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

// Delegating gives the new state a name, so that the private constructor can pass it to the base
// and also store it.
BusinessLocationsApiWidget::BusinessLocationsApiWidget(QWidget* parent)
    : BusinessLocationsApiWidget::BusinessLocationsApiWidget(parent, new BusinessLocationsApiWidgetState()) {}

BusinessLocationsApiWidget::BusinessLocationsApiWidget(QWidget* parent,
                                                       BusinessLocationsApiWidgetState* state)
    : ReferenceApiWidget(state, parent), m_locations(state) {
    // Three buttons spread over the width.
    AppButtonOptions sales;
    sales.label = tr("Delete Sales");
    sales.type = ButtonType::danger;
    sales.onPressed = [this] { _deleteAllSales(); };
    m_deleteSales = new AppButton(sales, this);
    m_deleteSales->setObjectName("Delete Sales");
    buttonRow()->addStretch();
    buttonRow()->addWidget(m_deleteSales);

    m_invoiceSection = new QWidget(this);
    auto* section = new QVBoxLayout(m_invoiceSection);
    auto* divider = new QFrame(m_invoiceSection);
    divider->setFrameShape(QFrame::HLine);
    section->addWidget(divider);
    auto* heading = new QLabel(tr("Default Invoice Number"), m_invoiceSection);
    QFont font = heading->font();
    font.setPixelSize(16);
    font.setBold(true);
    heading->setFont(font);
    section->addWidget(heading);
    auto* row = new QHBoxLayout();
    AppInputOptions field;
    field.hint = tr("Enter default invoice number");
    m_invoiceField = new AppInput(field, m_invoiceSection);
    m_invoiceField->setObjectName("Enter default invoice number");
    connect(m_invoiceField, &QLineEdit::textChanged, this,
            [this](const QString& text) { m_locations->setInvoiceNumber(text); });
    row->addWidget(m_invoiceField, 1);
    AppButtonOptions save;
    save.label = tr("Save");
    save.onPressed = [this] { ShellEvents::installed().show(m_locations->saveInvoiceNumber()); };
    m_save = new AppButton(save, m_invoiceSection);
    m_save->setObjectName("Save");
    row->addWidget(m_save);
    section->addLayout(row);
    column()->addWidget(m_invoiceSection);

    // redraw() dereferences m_invoiceSection, so the section is built before begin() and any
    // redraw that may follow from it.
    begin();
    // textChanged is already connected, so text that changes the field here also goes back to the
    // state through setInvoiceNumber().
    m_invoiceField->setText(m_locations->invoiceNumber());
}

void BusinessLocationsApiWidget::redraw() {
    ReferenceApiWidget::redraw();
    // The base redraws first, so the two queries see its new condition. The section shows only
    // when neither the progress nor the empty text does.
    m_invoiceSection->setVisible(!isShowingProgress() && !isShowingEmptyText());
}

bool BusinessLocationsApiWidget::isShowingInvoiceSection() const {
    // isHidden() reads the widget's own flag, so the answer holds even while a parent is not on
    // screen; isVisible() would be false then.
    return !m_invoiceSection->isHidden();
}

QCoro::Task<void> BusinessLocationsApiWidget::_deleteAllSales() {
    // The pointer turns null if the widget is destroyed while the coroutine is suspended. It is
    // tested after each co_await, before the widget is used again.
    QPointer<BusinessLocationsApiWidget> self(this);
    // The sales go from the shared tables too, unsynchronised ones with
    // them: the count is shown and the delete-data password asked first.
    const auto question = co_await BusinessLocationsApiWidgetState::deleteSalesQuestion();
    if (!self)
        co_return;
    if (question.failure) {
        ShellEvents::installed().show(*question.failure);
        emit deleteSalesFinished();
        co_return;
    }
    DeletePasswordOptions options;
    options.title = BusinessLocationsApiWidgetState::deleteSalesTitle;
    options.text = question.text;
    options.confirmLabel = BusinessLocationsApiWidgetState::deleteSalesTitle;
    options.onlyButtonsClose = false;
    options.deletingState = false;
    DeletePasswordDialog* dialog = DeletePasswordDialog::ask(this, std::move(options));
    // The coroutine sleeps here while the event loop runs on, until the dialog emits closedWith.
    // False means nothing is deleted, yet deleteSalesFinished is still emitted so that a listener
    // is not left waiting.
    const bool accepted = co_await qCoro(dialog, &DeletePasswordDialog::closedWith);
    if (!self)
        co_return;
    if (!accepted) {
        emit deleteSalesFinished();
        co_return;
    }
    const ScreenOutcome outcome = co_await m_locations->deleteAllSales();
    // A stop leaves the sales half deleted: told even when the tab was left.
    ShellEvents::installed().show(outcome);
    if (self)
        emit self->deleteSalesFinished();
}
