#pragma once

#include "sale/line_dialog.h"

#include <QDialog>

class QLineEdit;
class QLabel;
class QPlainTextEdit;
class QRadioButton;

// "Edit Description & Discount" for one cart line: a description and one
// discount, fixed or percentage, kept as typed. Accepted by "Submit".
class LineEditDialog : public QDialog {
    Q_OBJECT
public:
    LineEditDialog(LineDialog values, QWidget* parent = nullptr);

    // The values as they stand (read after "Submit").
    const LineDialog& values() const { return m_values; }

private:
    void showKind();

    LineDialog m_values;
    QPlainTextEdit* m_description;
    QRadioButton* m_fixed;
    QRadioButton* m_percentage;
    QLabel* m_discountLabel;
    QLineEdit* m_discount;
    QLabel* m_prefix;
    QLabel* m_suffix;
    QLabel* m_refusal;
};
