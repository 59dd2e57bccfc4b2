/*
 * Builds a callable that opens the payment dialog over a host widget and reports the end of the
 * sale through a callback that runs once.
 */
#include "screens/orders/order_payment_opener.h"

#include "screens/home_widget/final_paid_modal.h"

#include <QPointer>

#include <memory>

OrderListState::PaymentOpener orderPaymentOpener(QWidget* host) {
    QPointer<QWidget> guard(host);
    return [guard](PaymentDialog::Sale sale, std::function<void()> ended) {
        auto once = std::make_shared<std::function<void()>>(std::move(ended));
        // Dismissal and hand-off share one callback through the pointer: whichever comes first
        // empties it, and a later call returns at the check.
        auto finish = [once] {
            if (!*once)
                return;
            // Emptied before the call, so a callback that leads back here finds nothing left to
            // run.
            auto callback = std::move(*once);
            *once = nullptr;
            callback();
        };
        // With the host gone no dialog opens, yet the caller still gets its end.
        if (!guard) {
            finish();
            return;
        }
        FinalPaidModalState::Collaborators with;
        // The routine outlives the dialog (closed at hand-off): its end frees
        // the screen's buttons, through the callback's own guard.
        with.handOff = [finish](QCoro::Task<void> started) { started.then(finish); };
        auto* dialog = new FinalPaidModal(std::move(sale), std::move(with), guard.data());
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        QObject::connect(dialog, &FinalPaidModal::dismissed, dialog, finish);
        dialog->show();
    };
}
