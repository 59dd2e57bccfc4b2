/*
 * Turns typing, focus and clicks into the requested, cleared and chosen signals, and displays what
 * its owner hands back through the show methods. It looks nothing up itself. The show and hide
 * methods keep m_rows equal to the number of rows that can be chosen, so a message in the list is
 * not mistaken for a suggestion.
 */
#include "screens/home_widget/address_lookup_field.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QToolButton>
#include <QVBoxLayout>

AddressLookupField::AddressLookupField(const QString& name, const QString& label, const QString& hint,
                                       QWidget* parent)
    : QWidget(parent) {
    setFixedWidth(180);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(new QLabel(label, this));
    auto* row = new QHBoxLayout();
    m_field = new QLineEdit(this);
    m_field->setObjectName(name);
    m_field->setPlaceholderText(hint);
    m_clear = new QToolButton(this);
    // Spaces and dots are dropped from a copy of the name: "Zone No." would give "ClearZoneNo".
    m_clear->setObjectName("Clear" + QString(name).remove(' ').remove('.'));
    m_clear->setText(QStringLiteral("✕"));
    m_clear->setVisible(false);
    row->addWidget(m_field, 1);
    row->addWidget(m_clear);
    column->addLayout(row);
    m_suggestions = new QListWidget(this);
    m_suggestions->setObjectName(QString(name).remove(' ').remove('.') + "Suggestions");
    m_suggestions->setMaximumHeight(160);
    m_suggestions->setVisible(false);
    column->addWidget(m_suggestions);

    // textEdited fires for the user's typing only, so the setText() in showSelection() does not
    // ask for suggestions again.
    connect(m_field, &QLineEdit::textEdited, this, &AddressLookupField::requested);
    connect(m_clear, &QToolButton::clicked, this, &AddressLookupField::cleared);
    connect(m_suggestions, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        const int row = m_suggestions->row(item);
        // A message sits at row 0 while m_rows is 0, so the test fails and no choice is sent. The
        // row number is read before hideSuggestions(), which deletes the item.
        if (row < m_rows) {
            hideSuggestions();
            emit chosen(row);
        }
    });
    m_field->installEventFilter(this);
}

bool AddressLookupField::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_field && event->type() == QEvent::FocusIn && m_field->isEnabled())
        emit requested(m_field->text());
    // False lets the line edit handle its own focus event as usual.
    return false;
}

void AddressLookupField::showSelection(const QString& text, bool selected) {
    m_field->setText(text);
    m_clear->setVisible(selected);
}

void AddressLookupField::showSuggestions(const QStringList& rows, const QString& nothingFound) {
    m_suggestions->clear();
    m_rows = static_cast<int>(rows.size());
    m_suggestions->addItems(rows);
    if (rows.isEmpty()) {
        auto* item = new QListWidgetItem(nothingFound, m_suggestions);
        // Without flags the message can be neither selected nor clicked as an enabled row.
        item->setFlags(Qt::NoItemFlags);
    }
    m_suggestions->setVisible(true);
}

void AddressLookupField::showError(const QString& error) {
    m_suggestions->clear();
    m_rows = 0;
    auto* item = new QListWidgetItem(error, m_suggestions);
    item->setFlags(Qt::NoItemFlags);
    m_suggestions->setVisible(true);
}

void AddressLookupField::hideSuggestions() {
    m_suggestions->clear();
    m_rows = 0;
    m_suggestions->setVisible(false);
}
