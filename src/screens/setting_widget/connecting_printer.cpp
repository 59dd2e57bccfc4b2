/*
 * Draws the printer set-up from ConnectingPrinterState and turns clicks and typing into calls on
 * it. Control runs in a loop: a handler calls the state, the state signals a change, and the
 * matching redraw method copies the new values into the widgets with their signals blocked, so
 * that a redraw does not count as user input. Cards address their printer by position in
 * savedPrinters(), which is why they are rebuilt when the list changes length. Picking an image
 * and printing a sample are coroutines, and the shell shows their outcome when they end. The two
 * add dialogs share m_dialog, so opening one closes the other.
 */
#include "screens/setting_widget/connecting_printer.h"

#include "screens/widgets/icon_button_widget.h"
#include "screens/widgets/image_picker.h"
#include "screens/widgets/symbols.h"
#include "state/setting_widget/connecting_printer_state.h"
#include "shell/shell_events.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Shared by the trash drawing and the Remove button, which takes it as style sheet text through
// name(), so the two stay the same shade.
const QColor red(0xFFD32F2F);

enum class Glyph { print, trash, addPhoto };

// Small line drawings: no icon theme is assumed on the shop's machines.
QIcon glyph(Glyph kind, const QColor& color) {
    // The coordinates below refer to this 48 by 48 square. The round pen adds half its width at
    // each end: the plus sign's line to x = 46 reaches 46 + 1.75 = 47.75 and just fits.
    QPixmap pixmap(48, 48);
    // A new pixmap starts with undefined content, so it must be cleared before drawing.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(color, 3.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    switch (kind) {
    case Glyph::print:
        p.drawRect(QRectF(14, 6, 20, 12));
        p.drawRoundedRect(QRectF(6, 18, 36, 16), 3, 3);
        p.drawRect(QRectF(14, 28, 20, 14));
        break;
    case Glyph::trash:
        p.drawLine(QPointF(8, 12), QPointF(40, 12));
        p.drawLine(QPointF(19, 12), QPointF(19, 6));
        p.drawLine(QPointF(19, 6), QPointF(29, 6));
        p.drawLine(QPointF(29, 6), QPointF(29, 12));
        p.drawRect(QRectF(12, 12, 24, 30));
        p.drawLine(QPointF(20, 18), QPointF(20, 36));
        p.drawLine(QPointF(28, 18), QPointF(28, 36));
        break;
    case Glyph::addPhoto:
        p.drawRoundedRect(QRectF(4, 12, 32, 26), 4, 4);
        p.drawEllipse(QPointF(20, 25), 7, 7);
        p.drawLine(QPointF(40, 4), QPointF(40, 16));
        p.drawLine(QPointF(34, 10), QPointF(46, 10));
        break;
    }
    return QIcon(pixmap);
}

// Scales the label's own font instead of setting a fixed size, so headings follow the application
// font: 10 pt becomes 11.5 pt.
QLabel* heading(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    QFont font = label->font();
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() * 1.15);
    label->setFont(font);
    return label;
}

// Turns an id into display text whichever JSON type it was stored as. The number 1208 gives 1208
// through dump(); a string is taken with get, since dump() would put quotes round it. A missing or
// null id reads "null".
QString idText(const Json& record, const char* key) {
    auto it = record.find(key);
    if (it == record.end() || it->is_null())
        return QStringLiteral("null");
    return QString::fromStdString(it->is_string() ? it->get<std::string>() : it->dump());
}

// Shows what an action came to once it ends, also after the section is gone.
QCoro::Task<void> showWhenDone(QCoro::Task<ScreenOutcome> action) {
    // Callers drop the returned task and the coroutine still runs to its end. It can, because the
    // action is a by-value parameter kept in the coroutine's own frame and no widget is touched
    // after the wait.
    const ScreenOutcome outcome = co_await std::move(action);
    ShellEvents::installed().show(outcome);
}

// Adapts the picker's QString result to the state's std::string; no path chosen stays an empty
// optional. Both parameters are taken by value so that they live in the coroutine's frame, and
// parent becomes null if the section is deleted before the picker is asked.
QCoro::Task<std::optional<std::string>> pickWith(ImagePicker* picker, QPointer<QWidget> parent) {
    const std::optional<QString> path = co_await picker->pickImage(parent.data());
    if (!path)
        co_return std::nullopt;
    co_return path->toStdString();
}

} // namespace

ConnectingPrinter::ConnectingPrinter(ImagePicker* picker, QWidget* parent) : QWidget(parent) {
    setObjectName("ConnectingPrinter");
    ImagePicker* chosen = picker ? picker : &ImagePicker::installed();
    ConnectingPrinterState::Collaborators with;
    // This lambda is not a coroutine itself: it passes its captures to pickWith as arguments. Were
    // it one, its captures would stay in the lambda object and be lost if that went away during
    // the wait.
    with.pickImage = [chosen, self = QPointer<QWidget>(this)]() { return pickWith(chosen, self); };
    m_state = new ConnectingPrinterState(std::move(with), this);

    auto* layout = new QVBoxLayout(this);
    auto* printers = new QWidget(this);
    // The cards get a layout of their own, so those added later by redrawPrinters still land above
    // the flags, the footer and the add buttons.
    m_printerList = new QVBoxLayout(printers);
    m_printerList->setContentsMargins(0, 0, 0, 0);
    m_noPrinters = new QLabel(tr("No printers added."), printers);
    m_noPrinters->setObjectName("No printers added.");
    m_printerList->addWidget(m_noPrinters);
    layout->addWidget(printers);
    layout->addWidget(buildFlags());
    layout->addWidget(buildFooter());
    layout->addWidget(buildAddButtons());
    layout->addStretch();

    // The redraw methods use the list, the flag boxes and the footer pages, so these are built
    // first. open() comes after the connections, so that what it signals is drawn.
    connect(m_state, &ConnectingPrinterState::savedPrintersChanged, this, &ConnectingPrinter::redrawPrinters);
    connect(m_state, &ConnectingPrinterState::printFlagsChanged, this, &ConnectingPrinter::redrawFlags);
    connect(m_state, &ConnectingPrinterState::footerImageChanged, this, &ConnectingPrinter::redrawFooter);
    m_state->open();
}

// Makes one box per key of printFlagKeys() without setting its state; redrawFlags does that later.
QWidget* ConnectingPrinter::buildFlags() {
    auto* box = new QWidget(this);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 8, 0, 0);
    const auto& keys = ConnectingPrinterState::printFlagKeys();
    const QString headings[] = {tr("📌 Place Order"), tr("💰 Paid")};
    for (size_t i = 0; i < keys.size(); ++i) {
        // Keys come in pairs, kitchen then customer, under one heading: i = 0 and 1 go under
        // "Place Order", 2 and 3 under "Paid". There are two headings, so the key list must not
        // grow past four without a further one; i = 4 would read headings[2].
        if (i % 2 == 0)
            layout->addWidget(heading(headings[i / 2], box));
        auto* check = new QCheckBox(i % 2 == 0 ? tr("Kitchen Printer") : tr("Customer Printer"), box);
        const std::string key = keys[i];
        check->setObjectName(QString::fromStdString(key));
        connect(check, &QCheckBox::toggled, this, [this, key](bool on) { m_state->setPrintFlag(key, on); });
        layout->addWidget(check);
        // Must stay in key order, because redrawFlags pairs box i with key i.
        m_flagBoxes.push_back(check);
    }
    return box;
}

QWidget* ConnectingPrinter::buildFooter() {
    auto* box = new QWidget(this);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 8, 0, 0);
    layout->addWidget(heading(tr("Receipt Footer Image"), box));
    // Page 0 is the add button and page 1 the image with its buttons. redrawFooter selects them by
    // these numbers, so the order of the two addWidget calls on m_footer matters.
    m_footer = new QStackedWidget(box);

    auto* add = new QToolButton(m_footer);
    add->setObjectName("Add Footer Image");
    add->setText(tr("Add Footer Image"));
    add->setIcon(glyph(Glyph::addPhoto, Qt::darkGray));
    add->setIconSize(QSize(24, 24));
    add->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    add->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    add->setFixedHeight(50);
    // The handler does not touch the footer itself; a new image arrives through
    // footerImageChanged. "Change Image" below starts the same pick.
    connect(add, &QToolButton::clicked, this, [this] { showWhenDone(m_state->_pickGreetingImage()); });
    m_footer->addWidget(add);

    auto* shown = new QWidget(m_footer);
    auto* shownLayout = new QVBoxLayout(shown);
    shownLayout->setContentsMargins(0, 0, 0, 0);
    m_footerImage = new QLabel(shown);
    m_footerImage->setObjectName("footerImage");
    // The same height that redrawFooter scales the image to.
    m_footerImage->setFixedHeight(100);
    m_footerImage->setAlignment(Qt::AlignCenter);
    shownLayout->addWidget(m_footerImage);
    auto* buttons = new QHBoxLayout();
    auto* change = new QPushButton(tr("Change Image"), shown);
    change->setObjectName("Change Image");
    connect(change, &QPushButton::clicked, this, [this] { showWhenDone(m_state->_pickGreetingImage()); });
    auto* remove = new QPushButton(tr("Remove"), shown);
    remove->setObjectName("Remove");
    remove->setStyleSheet(QStringLiteral("color: white; background: %1;").arg(red.name()));
    connect(remove, &QPushButton::clicked, this, [this] { m_state->_removeGreetingImage(); });
    buttons->addWidget(change);
    buttons->addWidget(remove);
    shownLayout->addLayout(buttons);
    auto* note = new QLabel(tr("This image will appear at the bottom of customer receipts"), shown);
    note->setStyleSheet(QStringLiteral("color: grey;"));
    shownLayout->addWidget(note);
    m_footer->addWidget(shown);

    layout->addWidget(m_footer);
    return box;
}

QWidget* ConnectingPrinter::buildAddButtons() {
    auto* row = new QWidget(this);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 8, 0, 0);
    IconButtonOptions add;
    add.icon = Symbols::icon(Symbol::plus);
    add.color = QColor(0xFF1976D2);
    add.label = tr("Add Printer");
    add.onTap = [this] { _showAddPrinterDialog(); };
    auto* addButton = new IconButtonWidget(add, row);
    addButton->setObjectName("Add Printer");
    // The copy carries over icon and colour. Label and onTap both have to be replaced, or this
    // button would open the first dialog.
    IconButtonOptions viaIp = add;
    viaIp.label = tr("Add Printer Via IP");
    viaIp.onTap = [this] { _showAddPrinterIpDialog(); };
    auto* viaIpButton = new IconButtonWidget(viaIp, row);
    viaIpButton->setObjectName("Add Printer Via IP");
    layout->addWidget(addButton);
    layout->addWidget(viaIpButton);
    layout->addStretch();
    return row;
}

// Builds the widgets for the printer at index, which must be a valid position in savedPrinters(),
// and leaves the values to redrawCard. The handlers capture the index, not the printer, so they
// act on whatever record stands at that position when they run. The returned Card holds plain
// pointers; the widgets belong to the frame.
ConnectingPrinter::Card ConnectingPrinter::buildCard(int index) {
    Card card;
    card.frame = new QFrame(this);
    card.frame->setObjectName(QStringLiteral("printerCard%1").arg(index));
    card.frame->setFrameShape(QFrame::StyledPanel);
    auto* layout = new QVBoxLayout(card.frame);

    auto* top = new QHBoxLayout();
    auto* texts = new QVBoxLayout();
    card.title = new QLabel(card.frame);
    QFont bold = card.title->font();
    bold.setBold(true);
    card.title->setFont(bold);
    card.subtitle = new QLabel(card.frame);
    texts->addWidget(card.title);
    texts->addWidget(card.subtitle);
    // The label exists for network records only; redrawCard tests the pointer before it writes the
    // address.
    if (m_state->savedPrinters()[index].isNetwork()) {
        card.address = new QLabel(card.frame);
        card.address->setObjectName("address");
        texts->addWidget(card.address);
    }
    top->addLayout(texts, 1);
    auto* print = new QToolButton(card.frame);
    print->setObjectName("print");
    print->setToolTip(tr("Print sample"));
    print->setIcon(glyph(Glyph::print, QColor(0xFF1976D2)));
    connect(print, &QToolButton::clicked, this,
            [this, index] { showWhenDone(m_state->_printSample(index)); });
    auto* remove = new QToolButton(card.frame);
    remove->setObjectName("delete");
    remove->setToolTip(tr("Delete"));
    remove->setIcon(glyph(Glyph::trash, red));
    connect(remove, &QToolButton::clicked, this, [this, index] { m_state->_deletePrinter(index); });
    top->addWidget(print);
    top->addWidget(remove);
    layout->addLayout(top);

    // A flag's row, with its copies field when it has one. The field takes
    // any text: the record decides what it counts as.
    auto flagRow = [&](const QString& label, QCheckBox*& check, QLineEdit** copies, const char* copiesName) {
        // check and copies refer to the card's own members, so the row fills them in directly.
        // "Active" passes null for copies and gets no field.
        auto* row = new QHBoxLayout();
        check = new QCheckBox(label, card.frame);
        check->setObjectName(label);
        row->addWidget(check);
        // The field starts hidden on purpose: redrawCard loads the stored copies when it finds the
        // field hidden and the flag on. A field visible from the start would stay empty.
        if (copies) {
            *copies = new QLineEdit(card.frame);
            (*copies)->setObjectName(copiesName);
            (*copies)->setPlaceholderText(tr("Copies"));
            (*copies)->setFixedWidth(100);
            (*copies)->hide();
            row->addWidget(*copies);
        }
        row->addStretch();
        layout->addLayout(row);
    };
    flagRow(tr("Kitchen"), card.kitchen, &card.kitchenCopies, "kitchenCopies");
    flagRow(tr("Customer"), card.customer, &card.customerCopies, "customerCopies");
    flagRow(tr("Active"), card.active, nullptr, nullptr);

    connect(card.kitchen, &QCheckBox::toggled, this,
            [this, index](bool on) { m_state->setKitchen(index, on); });
    connect(card.customer, &QCheckBox::toggled, this,
            [this, index](bool on) { m_state->setCustomer(index, on); });
    connect(card.active, &QCheckBox::toggled, this,
            [this, index](bool on) { m_state->setActive(index, on); });
    // textEdited reports typing only, not setText, so filling the field in redrawCard does not
    // write the copies back to the state.
    connect(card.kitchenCopies, &QLineEdit::textEdited, this,
            [this, index](const QString& text) { m_state->setKitchenCopies(index, text.toStdString()); });
    connect(card.customerCopies, &QLineEdit::textEdited, this,
            [this, index](const QString& text) { m_state->setCustomerCopies(index, text.toStdString()); });
    return card;
}

// Brings the cards in line with the saved list, either by updating them in place or by replacing
// them all. Deleting the second of three printers leaves 3 cards for 2 records, so all are rebuilt
// and the card with index 1 now stands for the former third printer.
void ConnectingPrinter::redrawPrinters() {
    const auto& printers = m_state->savedPrinters();
    // Cards are kept while the list keeps its length, so a copies field being
    // typed in keeps its focus and its text.
    if (m_cards.size() != printers.size()) {
        // Later: the press that removed a card may still be running in it.
        for (const Card& card : m_cards) {
            // The old frame lives on until the event loop deletes it. Without its name, a search
            // for "printerCard0" finds the new card and not the one on its way out.
            card.frame->setObjectName(QString());
            card.frame->hide();
            card.frame->deleteLater();
        }
        // Drops the pointers before the frames are deleted, so that no later redraw can reach an
        // old card.
        m_cards.clear();
        for (size_t i = 0; i < printers.size(); ++i) {
            m_cards.push_back(buildCard(static_cast<int>(i)));
            m_printerList->addWidget(m_cards.back().frame);
        }
    }
    m_noPrinters->setVisible(printers.empty());
    for (size_t i = 0; i < m_cards.size(); ++i)
        redrawCard(m_cards[i], static_cast<int>(i));
}

// Copies one record into its card. The references into the saved list must stay valid throughout,
// and blocking the check boxes' signals keeps their handlers from calling the state meanwhile.
void ConnectingPrinter::redrawCard(const Card& card, int index) {
    const SavedPrinter& printer = m_state->savedPrinters()[index];
    const Json& record = printer.json();
    card.title->setText(QString::fromStdString(printer.name()));
    card.subtitle->setText(tr("Vendor ID: ") + idText(record, "vendorId") + tr(", Product ID: ") +
                           idText(record, "productId"));
    if (card.address)
        card.address->setText(tr("Address: ") + QString::fromStdString(printer.ip()).trimmed() +
                              tr(", Port: ") + QString::number(printer.port()));
    auto showFlag = [&](QCheckBox* check, bool on, QLineEdit* copies, const char* copiesKey) {
        // Without this, setChecked would emit toggled and send the value just read back to the
        // state as if the user had clicked.
        const QSignalBlocker blocker(check);
        check->setChecked(on);
        if (!copies)
            return;
        // isHidden() tells whether the field itself was hidden; isVisible() would also be false
        // while the whole section is off screen. A field already showing is left alone, so a
        // redraw does not overwrite a half-typed entry.
        if (on && copies->isHidden()) {
            // A field that appears shows the stored copies, or nothing.
            auto it = record.find(copiesKey);
            // The number 2 and the string "2" both show as 2; a missing or null value leaves the
            // field empty.
            copies->setText(
                it == record.end() || it->is_null()
                    ? QString()
                    : QString::fromStdString(it->is_string() ? it->get<std::string>() : it->dump()));
        }
        // Comes after the isHidden() test, which needs the earlier state. Switching a flag off and
        // on again therefore reloads the copies from the record.
        copies->setVisible(on);
    };
    showFlag(card.kitchen, printer.kitchen(), card.kitchenCopies, "kitchenCopies");
    showFlag(card.customer, printer.customer(), card.customerCopies, "customerCopies");
    showFlag(card.active, printer.active(), nullptr, nullptr);
}

void ConnectingPrinter::redrawFlags() {
    const auto& keys = ConnectingPrinterState::printFlagKeys();
    for (size_t i = 0; i < keys.size(); ++i) {
        // Blocked for the same reason as on the cards: toggled would call setPrintFlag with the
        // value just read from the state.
        const QSignalBlocker blocker(m_flagBoxes[i]);
        m_flagBoxes[i]->setChecked(m_state->printFlag(keys[i]));
    }
}

// Without an image the add button is shown and the old picture dropped; otherwise the base64 text
// is decoded and the image page shown.
void ConnectingPrinter::redrawFooter() {
    const auto& image = m_state->footerImage();
    if (!image) {
        m_footer->setCurrentIndex(0);
        m_footerImage->clear();
        return;
    }
    QPixmap pixmap;
    pixmap.loadFromData(QByteArray::fromBase64(QByteArray::fromStdString(*image)));
    // Data that does not decode to an image leaves the pixmap null. The page is still switched, so
    // Change and Remove stay within reach. A good image is fitted into the label's width by 100:
    // 400 by 200 in a label 300 wide becomes 200 by 100.
    if (pixmap.isNull())
        m_footerImage->setText(tr("The image cannot be shown"));
    else
        m_footerImage->setPixmap(
            pixmap.scaled(QSize(m_footerImage->width(), 100), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    m_footer->setCurrentIndex(1);
}

void ConnectingPrinter::_showAddPrinterDialog() {
    // m_dialog is a QPointer and turns null once the earlier dialog is deleted, so this does not
    // reach a dead one.
    if (m_dialog)
        m_dialog->close();
    auto* dialog = new QDialog(this);
    dialog->setObjectName("Add Printer");
    dialog->setWindowTitle(tr("Add Printer"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(dialog);
    layout->addWidget(heading(tr("Add Printer"), dialog));
    auto* choice = new QComboBox(dialog);
    choice->setObjectName("Select Printer");
    choice->setPlaceholderText(tr("Select Printer"));
    // Rebuilds the entries and restores the selection from the state. Signals are blocked because
    // clearing and refilling can change the current text, which would otherwise count as a choice
    // by the user.
    auto fill = [this, choice] {
        const QSignalBlocker blocker(choice);
        choice->clear();
        for (const SavedPrinter& printer : m_state->installedPrinters())
            choice->addItem(QString::fromStdString(printer.name()));
        const auto& selected = m_state->selectedPrinterName();
        // findText gives -1 for a name not in the list, the same as no selection, and the
        // placeholder is shown.
        choice->setCurrentIndex(selected ? choice->findText(QString::fromStdString(*selected)) : -1);
    };
    // Shows the printers found so far; the connection below has the combo box as context and so
    // ends with the dialog.
    fill();
    // A scan still running fills the list as it finds printers.
    connect(m_state, &ConnectingPrinterState::installedPrintersChanged, choice, fill);
    connect(choice, &QComboBox::currentTextChanged, this, [this, choice](const QString& name) {
        // With no entry current the text is empty, and an empty name must not be passed on as a
        // selection.
        if (choice->currentIndex() >= 0)
            m_state->selectPrinter(name.toStdString());
    });
    layout->addWidget(choice);
    auto* add = new QPushButton(tr("Add Printer"), dialog);
    add->setObjectName("Add Printer");
    connect(add, &QPushButton::clicked, dialog, [this, dialog] {
        // Only a true result closes the dialog; otherwise it stays open with its selection.
        if (m_state->_addPrinter())
            dialog->close();
    });
    layout->addWidget(add);
    m_dialog = dialog;
    // open() returns at once, so the handlers above capture their pointers by value, and m_dialog
    // is set first for openDialog() to report.
    dialog->open();
}

void ConnectingPrinter::_showAddPrinterIpDialog() {
    if (m_dialog)
        m_dialog->close();
    auto* dialog = new QDialog(this);
    dialog->setObjectName("Add Printer Via IP");
    dialog->setWindowTitle(tr("Add Printer Via IP"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(dialog);
    layout->addWidget(heading(tr("Add Printer Via IP"), dialog));
    auto* address = new QLineEdit(dialog);
    address->setObjectName("Enter Printer IP");
    address->setPlaceholderText(tr("Enter Printer IP"));
    auto* port = new QLineEdit(QStringLiteral("9100"), dialog);
    port->setObjectName("Port (Default: 9100)");
    port->setPlaceholderText(tr("Port (Default: 9100)"));
    layout->addWidget(address);
    layout->addWidget(port);
    auto* add = new QPushButton(tr("Add Printer Via IP"), dialog);
    add->setObjectName("Add Printer Via IP");
    // Address and port are handed over as typed text, the port starting out as 9100. Both are read
    // before close(), which leads to the deletion of the fields, and the dialog closes whatever
    // the entry was.
    connect(add, &QPushButton::clicked, dialog, [this, dialog, address, port] {
        m_state->_addPrinterViaIP(address->text().toStdString(), port->text().toStdString());
        dialog->close();
    });
    layout->addWidget(add);
    m_dialog = dialog;
    dialog->open();
}
