/*
 * Edits one cart line's description and discount on a copy held in m_values. Each edit is written
 * into that copy at once, so Submit has nothing to collect and the opener reads values() after the
 * accepted signal. Both kinds of discount share one text field, and showKind() redraws that field,
 * its label and its sign from m_values whenever the kind is chosen. The constructor fills the
 * description before connecting its signal and calls showKind() near its end, once the widgets it
 * touches exist. Submit closes the dialog only when m_values.refusal() returns nothing.
 */
#include "screens/home_widget/line_edit_dialog.h"

#include "helpers/app_globals.h"
#include "screens/home_widget/dialog_keys.h"
#include "screens/widgets/app_button.h"
#include "screens/widgets/outside_click_closer.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

LineEditDialog::LineEditDialog(LineDialog values, QWidget* parent)
    : QDialog(parent), m_values(std::move(values)) {
    setObjectName("LineEditDialog");
    setWindowTitle(QStringLiteral("Edit Description & Discount"));
    auto* column = new QVBoxLayout(this);
    auto* title = new QLabel(QStringLiteral("Edit Description & Discount"), this);
    QFont font = title->font();
    font.setBold(true);
    title->setFont(font);
    column->addWidget(title);

    auto* tabs = new QTabWidget(this);
    tabs->setObjectName("LineTabs");
    tabs->setFixedWidth(380);
    tabs->setFixedHeight(220);

    auto* descriptionTab = new QWidget(tabs);
    descriptionTab->setObjectName("DescriptionTab");
    auto* descriptionColumn = new QVBoxLayout(descriptionTab);
    descriptionColumn->addWidget(new QLabel(QStringLiteral("Description"), descriptionTab));
    m_description = new QPlainTextEdit(descriptionTab);
    m_description->setObjectName("Description");
    m_description->setPlaceholderText(QStringLiteral("Enter product-specific notes..."));
    // Filled before textChanged is connected below, because that signal also fires for text set by
    // code.
    m_description->setPlainText(QString::fromStdString(m_values.description));
    // A setting that hides the description only makes it read-only here; the text stays visible.
    m_description->setReadOnly(AppGlobals::isHidden("description"));
    // Room for four text lines plus 16 pixels: a line spacing of 15 gives 15 * 4 + 16 = 76.
    m_description->setMaximumHeight(m_description->fontMetrics().lineSpacing() * 4 + 16);
    descriptionColumn->addWidget(m_description);
    descriptionColumn->addStretch();
    tabs->addTab(descriptionTab, QStringLiteral("Description"));

    auto* discountTab = new QWidget(tabs);
    discountTab->setObjectName("DiscountTab");
    auto* discountColumn = new QVBoxLayout(discountTab);
    auto* radios = new QHBoxLayout();
    m_fixed = new QRadioButton(QStringLiteral("Fixed"), discountTab);
    m_fixed->setObjectName("Fixed");
    m_percentage = new QRadioButton(QStringLiteral("Percentage"), discountTab);
    m_percentage->setObjectName("Percentage");
    radios->addWidget(m_fixed);
    radios->addWidget(m_percentage);
    discountColumn->addLayout(radios);
    m_discountLabel = new QLabel(discountTab);
    m_discountLabel->setObjectName("DiscountLabel");
    discountColumn->addWidget(m_discountLabel);
    m_discount = new QLineEdit(discountTab);
    m_discount->setObjectName("DiscountField");
    m_discount->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    // Read-only stops typing but not setText(), so showKind() can still fill the field.
    m_discount->setReadOnly(AppGlobals::isHidden("discountByProduct"));
    m_prefix = new QLabel(discountTab);
    m_prefix->setObjectName("DiscountPrefix");
    m_suffix = new QLabel(discountTab);
    m_suffix->setObjectName("DiscountSuffix");
    auto* field = new QHBoxLayout();
    field->addWidget(m_prefix);
    field->addWidget(m_discount, 1);
    field->addWidget(m_suffix);
    discountColumn->addLayout(field);
    m_refusal = new QLabel(discountTab);
    m_refusal->setObjectName("DiscountRefusal");
    m_refusal->setStyleSheet("color: #C62828;");
    // Takes no room until a Submit is refused.
    m_refusal->hide();
    discountColumn->addWidget(m_refusal);
    discountColumn->addStretch();
    tabs->addTab(discountTab, QStringLiteral("Discount"));
    column->addWidget(tabs);

    connect(m_description, &QPlainTextEdit::textChanged, this,
            [this]() { m_values.description = m_description->toPlainText().toStdString(); });
    // textEdited fires for the user's edits only, so the setText() in showKind() is not written
    // back. The text goes to the kind in force: typing 5 under Fixed sets fixedText to "5" and
    // leaves percentageText as it was.
    connect(m_discount, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (m_values.kind == LineDialog::Kind::Fixed)
            m_values.fixedText = text.toStdString();
        else
            m_values.percentageText = text.toStdString();
    });
    // clicked, unlike toggled, is not emitted by setChecked(), so showKind() can set the radios
    // without coming back here.
    connect(m_fixed, &QRadioButton::clicked, this, [this]() {
        // A click on the radio already checked also arrives here; choose() is called only when the
        // kind really changes.
        if (m_values.kind != LineDialog::Kind::Fixed)
            m_values.choose(LineDialog::Kind::Fixed);
        showKind();
    });
    connect(m_percentage, &QRadioButton::clicked, this, [this]() {
        if (m_values.kind != LineDialog::Kind::Percentage)
            m_values.choose(LineDialog::Kind::Percentage);
        // Runs after choose(), so the field shows the text m_values now holds for the new kind.
        showKind();
    });

    auto* actions = new QHBoxLayout();
    actions->addStretch();
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName("Cancel");
    cancel->setFlat(true);
    // The edits are already in m_values, so cancelling undoes nothing: it just ends without the
    // accepted signal the opener waits for.
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    actions->addWidget(cancel);
    AppButtonOptions submit;
    submit.label = QStringLiteral("Submit");
    submit.size = ButtonSize::sm;
    // tabs and discountTab are locals captured by value; as descendants of the dialog they live as
    // long as it does.
    submit.onPressed = [this, tabs, discountTab]() {
        if (const auto refusal = m_values.refusal()) {
            m_refusal->setText(QString::fromStdString(*refusal));
            m_refusal->show();
            // Submit can be pressed from the Description tab, where the refusal would be out of
            // sight, so the tab that holds it is brought forward.
            tabs->setCurrentWidget(discountTab);
            return;
        }
        accept();
    };
    auto* submitButton = new AppButton(submit, this);
    submitButton->setObjectName("Submit");
    actions->addWidget(submitButton);
    column->addLayout(actions);
    showKind();
    // A tap beside it closes it, the line unchanged.
    new OutsideClickCloser(this);
    new DialogKeys(this, m_description, {m_description});
}

// Draws the discount tab from m_values alone and changes nothing in it. A new control that depends
// on the kind should be set here, as this runs both at construction and after each radio click.
void LineEditDialog::showKind() {
    const bool fixed = m_values.kind == LineDialog::Kind::Fixed;
    // The radios share a parent, so Qt keeps them exclusive: checking one unchecks the other, and
    // the call that passes false cannot clear the checked one by itself.
    m_fixed->setChecked(fixed);
    m_percentage->setChecked(!fixed);
    m_discountLabel->setText(fixed ? QStringLiteral("Fixed Discount (e.g. 5.00)")
                                   : QStringLiteral("Percentage Discount (e.g. 10%)"));
    m_discount->setText(QString::fromStdString(fixed ? m_values.fixedText : m_values.percentageText));
    m_prefix->setText(fixed ? QStringLiteral("$ ") : QString());
    // One sign shows at a time: "$ " before a fixed amount, "%" after a percentage.
    m_prefix->setVisible(fixed);
    m_suffix->setText(fixed ? QString() : QStringLiteral("%"));
    m_suffix->setVisible(!fixed);
}
