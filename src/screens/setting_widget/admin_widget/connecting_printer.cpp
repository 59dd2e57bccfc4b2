/*
 * Shows a single centred "Connect Printer" label and keeps no state of its own.
 */
#include "screens/setting_widget/admin_widget/connecting_printer.h"

#include <QLabel>
#include <QVBoxLayout>

ConnectingPrinter::ConnectingPrinter(QWidget* parent) : QWidget(parent) {
    setObjectName("ConnectingPrinter");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(tr("Connect Printer"), this), 0, Qt::AlignCenter);
}
