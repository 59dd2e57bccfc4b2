/*
 * Sets up the row once, in the constructor; afterwards only the value's text changes. The two
 * child labels hold the strings themselves, so the getters read back what is on screen and there
 * is no second copy to keep in step.
 */
#include "screens/home_widget/summary_row.h"

#include <QHBoxLayout>
#include <QLabel>

SummaryRow::SummaryRow(const QString& label, const QString& value, const QColor& color, bool emphasised,
                       QWidget* parent)
    : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 2, 0, 2);
    m_label = new QLabel(label, this);
    m_label->setObjectName("Label");
    m_value = new QLabel(value, this);
    m_value->setObjectName("Value");
    QFont labelFont = m_label->font();
    labelFont.setPixelSize(16);
    labelFont.setBold(emphasised);
    m_label->setFont(labelFont);
    QFont valueFont = m_value->font();
    valueFont.setPixelSize(18);
    valueFont.setBold(emphasised);
    m_value->setFont(valueFont);
    // WindowText is the palette role a QLabel draws its text with.
    QPalette palette = m_value->palette();
    palette.setColor(QPalette::WindowText, color);
    m_value->setPalette(palette);
    row->addWidget(m_label);
    // The stretch takes the spare width and so keeps the two texts at opposite ends.
    row->addStretch(1);
    row->addWidget(m_value);
}

void SummaryRow::setValue(const QString& value) {
    m_value->setText(value);
}

QString SummaryRow::value() const {
    return m_value->text();
}

QString SummaryRow::label() const {
    return m_label->text();
}
