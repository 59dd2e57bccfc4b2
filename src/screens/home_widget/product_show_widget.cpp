/*
 * Shows the sale's cart: service chips, a customer search with suggestions and a quick-add box,
 * and one widget for each cart line. User actions go to m_state, and its signals bring back what
 * to redraw, so the widgets keep no sale data of their own. Chips and suggestions are built anew
 * on each change, while line widgets are kept in m_lineWidgets under their line's state pointer
 * and reused. The event filter on the customer field lets the keyboard work the suggestion list
 * while the focus stays in the field.
 */
#include "screens/home_widget/product_show_widget.h"

#include "helpers/language.h"
#include "screens/home_widget/cart_line_widget.h"
#include "screens/home_widget/line_edit_dialog.h"
#include "screens/widgets/animations.h"
#include "screens/widgets/button_style.h"
#include "screens/widgets/button_text.h"
#include "screens/widgets/icon_button_widget.h"
#include "screens/widgets/screen_text.h"
#include "screens/widgets/symbols.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

ProductShowWidget::ProductShowWidget(SaleSession& session, std::shared_ptr<SalesReads> reads, QWidget* parent)
    : QWidget(parent), m_state(new ProductShowWidgetState(
                           session, ProductShowWidgetState::Collaborators{reads, nullptr}, this)) {
    setObjectName("ProductShowWidget");
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(8, 8, 8, 8);

    m_chipRow = new QWidget(this);
    m_chipRow->setFixedHeight(40);
    m_chips = new QHBoxLayout(m_chipRow);
    m_chips->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_chipRow);

    m_customer = new QLineEdit(this);
    m_customer->setObjectName("SearchContacts");
    m_customer->setPlaceholderText(word("SearchContacts"));
    column->addWidget(m_customer);
    m_suggestions = new QListWidget(this);
    m_suggestions->setObjectName("ContactSuggestions");
    m_suggestions->setMaximumHeight(160);
    // Taking the focus on a click would send FocusOut to the customer field, which hides this list
    // before the click could pick a row.
    m_suggestions->setFocusPolicy(Qt::NoFocus);
    m_suggestions->hide();
    column->addWidget(m_suggestions);

    m_addBox = new QWidget(this);
    m_addBox->setObjectName("NoContactsFoundBox");
    m_addBox->setMaximumHeight(120);
    auto* addColumn = new QVBoxLayout(m_addBox);
    auto* none = new QLabel(word("NoContactsFound"), m_addBox);
    none->setObjectName("NoContactsFound");
    QFont bold = none->font();
    bold.setBold(true);
    none->setFont(bold);
    addColumn->addWidget(none);
    auto* addRow = new QHBoxLayout();
    m_newName = new QLineEdit(m_addBox);
    m_newName->setObjectName("Name");
    m_newName->setPlaceholderText(word("Name"));
    m_newMobile = new QLineEdit(m_addBox);
    m_newMobile->setObjectName("Mobile");
    m_newMobile->setPlaceholderText(word("Mobile"));
    m_newMobile->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    IconButtonOptions addOptions;
    addOptions.icon = Symbols::icon(Symbol::verifiedUser);
    addOptions.color = ButtonStyle::primaryColor();
    addOptions.label = word("Add");
    addOptions.iconSize = 20;
    addOptions.animationMs = 300;
    addOptions.onTap = [this]() {
        m_state->quickAdd(m_newName->text().toStdString(), m_newMobile->text().toStdString());
    };
    auto* add = new IconButtonWidget(std::move(addOptions), m_addBox);
    add->setObjectName("Add");
    addRow->addWidget(m_newName);
    addRow->addWidget(m_newMobile);
    addRow->addWidget(add);
    addColumn->addLayout(addRow);
    // Shown by refreshContacts() when the state asks for it.
    m_addBox->hide();
    column->addWidget(m_addBox);

    m_empty = new QLabel(word("NoProductsSelected"), this);
    m_empty->setObjectName("NoProductsSelected");
    QFont emptyFont = m_empty->font();
    emptyFont.setPixelSize(16);
    m_empty->setFont(emptyFont);
    column->addWidget(m_empty);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setFocusPolicy(Qt::NoFocus); // a tap on a line keeps the keyboard where it was
    auto* body = new QWidget(scroll);
    m_lines = new QVBoxLayout(body);
    m_lines->setAlignment(Qt::AlignTop);
    scroll->setWidget(body);
    column->addWidget(scroll, 1);

    connect(m_state, &ProductShowWidgetState::servicesChanged, this, &ProductShowWidget::rebuildChips);
    connect(m_state, &ProductShowWidgetState::contactsChanged, this, &ProductShowWidget::refreshContacts);
    // setText() does not emit textEdited, so showing the chosen name starts no new search. Giving
    // up the focus also hides the suggestions, through FocusOut in the event filter.
    connect(m_state, &ProductShowWidgetState::contactNameChanged, this, [this](const QString& name) {
        m_customer->setText(name);
        m_customer->clearFocus();
    });
    connect(m_state, &ProductShowWidgetState::linesChanged, this, &ProductShowWidget::rebuildLines);
    // One line changed in place: only its widget is refreshed, without a rebuild.
    connect(m_state, &ProductShowWidgetState::lineChanged, this, [this](int position) {
        if (auto* widget = lineWidget(static_cast<size_t>(position)))
            widget->refresh();
    });
    connect(m_customer, &QLineEdit::textEdited, this,
            [this](const QString& text) { m_state->searchContacts(text.toStdString()); });
    m_customer->installEventFilter(this);
    connect(m_suggestions, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { pickSuggestion(m_suggestions->row(item)); });
    m_state->start();
    // Called directly so that lines already in the sale, or the empty label, show even if no
    // linesChanged came.
    rebuildLines();
}

// Returns null for a position past the end or a line that has no widget yet. A negative position
// from lineChanged becomes a huge size_t and so counts as past the end.
CartLineWidget* ProductShowWidget::lineWidget(size_t position) const {
    const auto& lines = m_state->lines();
    if (position >= lines.size())
        return nullptr;
    auto it = m_lineWidgets.find(lines[position].get());
    return it == m_lineWidgets.end() ? nullptr : it->second;
}

// Returning true keeps a key from the field. That happens only for the four list actions while
// suggestions show; other events go on to the field.
bool ProductShowWidget::eventFilter(QObject* watched, QEvent* event) {
    if (watched != m_customer)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        // A tap selects the whole name, so typing replaces it; queued so the
        // field's own press handling does not move the cursor afterwards.
        QMetaObject::invokeMethod(m_customer, &QLineEdit::selectAll, Qt::QueuedConnection);
        break;
    case QEvent::FocusOut:
        m_suggestions->hide();
        break;
    case QEvent::KeyPress: {
        if (!m_suggestions->isVisible() || m_suggestions->count() == 0)
            break;
        const int key = static_cast<QKeyEvent*>(event)->key();
        const int last = m_suggestions->count() - 1;
        const int current = m_suggestions->currentRow();
        if (key == Qt::Key_Down) {
            // Stops at the ends instead of wrapping. With three rows, Down goes from 1 to 2 and
            // then stays at 2; with no current row (-1) it goes to 0.
            m_suggestions->setCurrentRow(std::min(current + 1, last));
            return true;
        }
        if (key == Qt::Key_Up) {
            m_suggestions->setCurrentRow(std::max(current - 1, 0));
            return true;
        }
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // With no current row (-1), Enter takes the first suggestion.
            pickSuggestion(std::max(current, 0));
            return true;
        }
        if (key == Qt::Key_Escape) {
            m_suggestions->hide();
            return true;
        }
        break;
    }
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

// A row number is also an index into contacts(), because refreshContacts() adds one item for each
// contact in the same order. A row outside the list only hides the suggestions.
void ProductShowWidget::pickSuggestion(int row) {
    const auto& contacts = m_state->contacts();
    m_suggestions->hide();
    if (row >= 0 && static_cast<size_t>(row) < contacts.size())
        m_state->chooseContact(contacts[static_cast<size_t>(row)]);
}

void ProductShowWidget::rebuildChips() {
    // Also takes out the stretch added at the end last time; it has no widget, and deleting null
    // does nothing.
    while (QLayoutItem* item = m_chips->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const auto& types = m_state->typesOfService();
    m_chipRow->setVisible(!types.empty());
    for (size_t i = 0; i < types.size(); ++i) {
        // The label is escaped for button text, while the object name keeps the name as it is.
        auto* chip = new QPushButton(ButtonText::escaped(QString::fromStdString(types[i].name)), m_chipRow);
        chip->setObjectName(QString::fromStdString(types[i].name));
        chip->setCheckable(true);
        chip->setChecked(m_state->selectedService() == i);
        if (chip->isChecked())
            chip->setText(QStringLiteral("✓ ") + chip->text());
        // Choosing a service leaves the keyboard focus where it was.
        chip->setFocusPolicy(Qt::NoFocus);
        chip->setStyleSheet(
            QStringLiteral("QPushButton { background-color: #EEEEEE; color: #212121; border-radius: 12px; "
                           "padding: 4px 10px; font-size: 10px; }"
                           "QPushButton:checked { background-color: %1; color: white; }")
                .arg(ButtonStyle::primaryColor().name()));
        // The index is captured by value and refers to the list these chips were built from, so
        // the chips must be rebuilt whenever that list changes.
        connect(chip, &QPushButton::clicked, this, [this, i]() { m_state->selectService(i); });
        m_chips->addWidget(chip);
    }
    m_chips->addStretch();
}

// Runs on each contactsChanged. Results that arrive after the field lost the focus leave the list
// empty and therefore hidden.
void ProductShowWidget::refreshContacts() {
    m_suggestions->clear();
    if (m_customer->hasFocus()) {
        // A contact without a mobile still gets the separator, so its entry ends in " - ".
        for (const auto& contact : m_state->contacts())
            m_suggestions->addItem(
                QString::fromStdString(contact.name + " - " + contact.mobile.value_or("")));
    }
    m_suggestions->setVisible(m_suggestions->count() > 0);
    // Preselected so that Enter picks the first match without an arrow key.
    if (m_suggestions->count() > 0)
        m_suggestions->setCurrentRow(0);
    m_addBox->setVisible(m_state->showAddContact());
    if (m_state->showAddContact()) {
        // The search text may be a name or a number, so it is offered in both fields.
        m_newName->setText(m_customer->text());
        m_newMobile->setText(m_customer->text());
    }
}

// Brings the line widgets in step with the cart: drops those whose line is gone, creates the
// missing ones and puts all in order, the last line of the cart on top.
void ProductShowWidget::rebuildLines() {
    const auto& lines = m_state->lines();
    // Widgets of deleted lines go; the others stay as they are.
    for (auto it = m_lineWidgets.begin(); it != m_lineWidgets.end();) {
        if (!m_state->positionOf(it->first)) {
            // Deleting a widget also takes it out of its layout; erase() then gives the next
            // entry, so the loop must not advance by itself.
            delete it->second;
            it = m_lineWidgets.erase(it);
        } else {
            ++it;
        }
    }
    for (int i = static_cast<int>(lines.size()) - 1, row = 0; i >= 0; --i, ++row) {
        const CartLineWidgetState* line = lines[static_cast<size_t>(i)].get();
        // A reference to the map's own slot: a new line gets a null entry here, and the assignment
        // below stores its widget in the map.
        CartLineWidget*& widget = m_lineWidgets[line];
        if (!widget) {
            widget = new CartLineWidget(*m_state, lines[static_cast<size_t>(i)], m_lines->parentWidget());
            // Connected only on creation; doing it for reused widgets would open several dialogs
            // on one tap.
            connect(widget, &CartLineWidget::nameTapped, this, &ProductShowWidget::openLineDialog);
        }
        // Moved even when reused, since lines added or deleted shift the rows. For a new widget
        // the removal does nothing.
        m_lines->removeWidget(widget);
        m_lines->insertWidget(row, widget);
        // Numbered by position in the cart, not by row, and renewed each time because a delete
        // shifts the positions.
        widget->setObjectName(QStringLiteral("CartLine%1").arg(i));
    }
    m_empty->setVisible(lines.empty());
}

// Opens the editor on the values of the tapped line and submits them when it is accepted. A line
// no longer in the cart is ignored.
void ProductShowWidget::openLineDialog(const CartLineWidgetState* line) {
    const auto position = m_state->positionOf(line);
    if (!position)
        return;
    auto* dialog = new LineEditDialog(m_state->openDialog(*position), this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Weak, so an open dialog does not keep a deleted line alive.
    const std::weak_ptr<CartLineWidgetState> kept = m_state->lines()[*position];
    // The dialog can still be read here: WA_DeleteOnClose deletes it later, from the event loop.
    connect(dialog, &QDialog::accepted, this, [this, dialog, kept]() {
        // The line's position when the dialog closes: deletes meanwhile move it.
        const auto alive = kept.lock();
        // If the line was deleted while the dialog was open, the edit is dropped.
        if (const auto at = alive ? m_state->positionOf(alive.get()) : std::nullopt)
            m_state->submitDialog(*at, dialog->values());
    });
    // Not modal: a tap beside it must reach its closer.
    dialog->show();
    Animations::popIn(dialog);
}
