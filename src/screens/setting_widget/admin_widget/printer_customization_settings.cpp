/*
 * Lays out a single centred label as the section's whole content; it keeps no state and connects
 * no signals.
 */
#include "screens/setting_widget/admin_widget/printer_customization_settings.h"

#include <QLabel>
#include <QVBoxLayout>

PrinterCustomizationSettings::PrinterCustomizationSettings(QWidget* parent) : QWidget(parent) {
    setObjectName("PrinterCustomizationSettings");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(tr("Print Customization"), this), 0, Qt::AlignCenter);
}
