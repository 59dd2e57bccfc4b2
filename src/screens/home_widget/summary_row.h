#pragma once

#include <QColor>
#include <QWidget>

class QLabel;

// A label and a value at the two ends of one row (16 and 18 pixels), the
// value in its colour, both bold when emphasised.
class SummaryRow : public QWidget {
    Q_OBJECT
public:
    SummaryRow(const QString& label, const QString& value, const QColor& color, bool emphasised,
               QWidget* parent = nullptr);

    void setValue(const QString& value);
    QString value() const;
    QString label() const;

private:
    QLabel* m_label;
    QLabel* m_value;
};
