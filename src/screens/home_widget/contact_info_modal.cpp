/*
 * Shows the customer of a delivery order and collects zone, street, building and shipping address.
 * Text typed into a look-up field starts a coroutine that asks the state for suggestions and
 * stores the entries behind the rows it shows; a chosen row is turned back into its entry and
 * handed to the state. The state owns the selection, and its selectionChanged signal runs
 * refresh(), which redraws the three fields. However the dialog closes, the finished handler uses
 * m_handedOn to tell a completed hand-over from a dismissal.
 */
#include "screens/home_widget/contact_info_modal.h"

#include "screens/home_widget/address_lookup_field.h"
#include "screens/home_widget/dialog_keys.h"
#include "screens/widgets/icon_button_widget.h"
#include "screens/widgets/outside_click_closer.h"
#include "state/home_widget/contact_info_modal_state.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>

namespace {

// The label is returned so the caller can restyle it further, as the constructor does with the
// title's size.
QLabel* heading(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

// "Label: value", 260 wide, the value cut with an ellipsis.
QWidget* infoRow(const QString& label, const QString& value, QWidget* parent) {
    auto* row = new QWidget(parent);
    row->setFixedWidth(260);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    auto* name = new QLabel(label + QStringLiteral(": "), row);
    QFont semiBold = name->font();
    semiBold.setWeight(QFont::DemiBold);
    name->setFont(semiBold);
    auto* shown = new QLabel(row);
    // The row's label doubles as the object name of the value, so the value can be found by it.
    shown->setObjectName(label);
    // The text is cut by measured width, not by character count: 200 of the row's 260 pixels,
    // which leaves the rest for the label. The tooltip keeps the full value.
    shown->setText(QFontMetrics(shown->font()).elidedText(value, Qt::ElideRight, 200));
    shown->setToolTip(value);
    line->addWidget(name);
    line->addWidget(shown, 1);
    return row;
}

// QString::number() writes plain digits without group separators, so building 1200 reads "1200".
QString number(long long value) {
    return QString::number(value);
}

} // namespace

// The state is held by reference and must outlive the dialog. The fields are built first, then
// connected, and refresh() comes last to show what the state already has selected.
ContactInfoModal::ContactInfoModal(ContactInfoModalState& state, QWidget* parent)
    : QDialog(parent), m_state(state) {
    setObjectName("ContactInfoModal");
    setWindowTitle("Customer Info");
    setFixedWidth(600);
    auto* outer = new QVBoxLayout(this);
    // Only the content scrolls. The buttons go into the outer layout below the scroll area, so
    // Cancel and Done stay in view on a low screen.
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget(scroll);
    auto* column = new QVBoxLayout(content);
    scroll->setWidget(content);
    outer->addWidget(scroll, 1);

    auto* title = heading("Customer Info", content);
    QFont titleFont = title->font();
    titleFont.setPixelSize(20);
    title->setFont(titleFont);
    column->addWidget(title);
    const Contact& contact = m_state.contact();
    auto* info = new QHBoxLayout();
    info->addWidget(infoRow("Name", QString::fromStdString(contact.name), content));
    // A missing number and an empty one are treated alike; both show "-".
    const std::string mobile = contact.mobile.value_or("");
    info->addWidget(
        infoRow("Phone", mobile.empty() ? QStringLiteral("-") : QString::fromStdString(mobile), content));
    info->addStretch(1);
    column->addLayout(info);

    column->addWidget(heading("Shipping Details", content));
    auto* lookups = new QHBoxLayout();
    m_zone = new AddressLookupField("Zone", "Zone", "Search zone...", content);
    m_street = new AddressLookupField("Street", "Street", "Search street...", content);
    m_building = new AddressLookupField("Building No.", "Building No.", "Search building...", content);
    lookups->addWidget(m_zone, 0, Qt::AlignTop);
    lookups->addWidget(m_street, 0, Qt::AlignTop);
    lookups->addWidget(m_building, 0, Qt::AlignTop);
    lookups->addStretch(1);
    column->addLayout(lookups);

    column->addWidget(heading("Shipping Address (optional)", content));
    m_address = new QPlainTextEdit(content);
    m_address->setObjectName("Shipping Address (optional)");
    m_address->setPlaceholderText("Enter shipping address");
    m_address->setPlainText(QString::fromStdString(m_state.savedAddress()));
    // Room for two lines of text plus 16 pixels for frame and margins: at a line spacing of 17
    // that is 17 * 2 + 16 = 50.
    m_address->setFixedHeight(QFontMetrics(m_address->font()).lineSpacing() * 2 + 16);
    column->addWidget(m_address);
    column->addStretch(1);

    auto* actions = new QHBoxLayout();
    actions->addStretch(1);
    auto* cancel = new IconButtonWidget({style()->standardIcon(QStyle::SP_DialogCancelButton),
                                         QColor(0x75, 0x75, 0x75), "Cancel", [this]() { reject(); }, 25, 300},
                                        this);
    cancel->setObjectName("Cancel");
    // done() is a coroutine, so the click returns at its first wait and the dialog stays open
    // until the state has answered. The callback is empty because the coroutine closes the dialog
    // itself.
    auto* doneButton =
        new IconButtonWidget({style()->standardIcon(QStyle::SP_DialogApplyButton), QColor(0x19, 0x76, 0xD2),
                              "Done", [this]() { QCoro::connect(done(), this, [] {}); }, 25, 300},
                             this);
    doneButton->setObjectName("Done");
    actions->addWidget(cancel);
    actions->addWidget(doneButton);
    outer->addLayout(actions);

    connect(m_zone, &AddressLookupField::requested, this,
            [this](const QString& text) { QCoro::connect(lookUpZones(text), this, [] {}); });
    connect(m_street, &AddressLookupField::requested, this,
            [this](const QString& text) { QCoro::connect(lookUpStreets(text), this, [] {}); });
    connect(m_building, &AddressLookupField::requested, this,
            [this](const QString& text) { QCoro::connect(lookUpBuildings(text), this, [] {}); });
    // The row is an index into the entries of the last look-up that succeeded, so the vector and
    // the rows on show must always be replaced together. at() throws for a row outside the vector
    // instead of reading past it.
    connect(m_zone, &AddressLookupField::chosen, this,
            [this](int row) { m_state.chooseZone(m_zones.at(row)); });
    connect(m_street, &AddressLookupField::chosen, this,
            [this](int row) { m_state.chooseStreet(m_streets.at(row)); });
    connect(m_building, &AddressLookupField::chosen, this,
            [this](int row) { m_state.chooseBuilding(m_buildings.at(row)); });
    connect(m_zone, &AddressLookupField::cleared, &m_state, &ContactInfoModalState::clearZone);
    connect(m_street, &AddressLookupField::cleared, &m_state, &ContactInfoModalState::clearStreet);
    connect(m_building, &AddressLookupField::cleared, &m_state, &ContactInfoModalState::clearBuilding);
    connect(&m_state, &ContactInfoModalState::selectionChanged, this, &ContactInfoModal::refresh);
    // finished comes after accept() and reject() alike, which covers Cancel, Escape and the
    // window's close button in one place.
    connect(this, &QDialog::finished, this, [this]() {
        if (!m_handedOn)
            emit dismissed();
    });
    new OutsideClickCloser(this);
    // The zone field gets the keys at opening. All four inputs are passed as free-text fields, so
    // quick typing in them is not refused as a scanned code.
    new DialogKeys(this, m_zone->field(),
                   {m_zone->field(), m_street->field(), m_building->field(), m_address});
    refresh();
}

// Draws the fields from the state alone, so it can run after any change. A part that is not
// selected is passed as an empty text together with false.
void ContactInfoModal::refresh() {
    const AddressSelection& s = m_state.selection();
    m_zone->showSelection(s.zone ? QString::fromStdString(s.zone->zoneNameEn) : QString(),
                          s.zone.has_value());
    m_street->showSelection(s.street ? QString::fromStdString(s.street->streetNameEn) : QString(),
                            s.street.has_value());
    m_building->showSelection(s.building ? number(s.building->buildingNumber) : QString(),
                              s.building.has_value());
    m_street->field()->setEnabled(m_state.streetEnabled());
    m_building->field()->setEnabled(m_state.buildingEnabled());
    // A list opened while the field was enabled would otherwise stay on screen and still offer its
    // rows.
    if (!m_state.streetEnabled())
        m_street->hideSuggestions();
    if (!m_state.buildingEnabled())
        m_building->hideSuggestions();
}

// The text is taken by value so that the coroutine keeps its own copy; the signal's argument may
// be gone once it is suspended. The street and building look-ups follow the same steps.
QCoro::Task<void> ContactInfoModal::lookUpZones(QString text) {
    QPointer<ContactInfoModal> self(this);
    auto found = co_await m_state.zoneSuggestions(text.toStdString());
    // The dialog may be destroyed during the wait, so self is tested before any member is touched.
    // An empty result leaves the field as it is.
    if (!self || !found)
        co_return;
    if (!found->error.empty()) {
        m_zone->showError(QString::fromStdString(found->error));
        co_return;
    }
    // Row i is built from entry i, and nothing is awaited between storing the entries and showing
    // the rows, so a click cannot meet a list that belongs to other entries.
    m_zones = std::move(found->entries);
    QStringList rows;
    // Number and name are joined, so zone 12 reads "12 - " followed by its English name.
    for (const Zone& zone : m_zones)
        rows << number(zone.zoneNumber) + " - " + QString::fromStdString(zone.zoneNameEn);
    m_zone->showSuggestions(rows, "No zones found");
}

QCoro::Task<void> ContactInfoModal::lookUpStreets(QString text) {
    QPointer<ContactInfoModal> self(this);
    auto found = co_await m_state.streetSuggestions(text.toStdString());
    if (!self || !found)
        co_return;
    if (!found->error.empty()) {
        m_street->showError(QString::fromStdString(found->error));
        co_return;
    }
    m_streets = std::move(found->entries);
    QStringList rows;
    for (const Street& street : m_streets)
        rows << number(street.streetNumber) + " - " + QString::fromStdString(street.streetNameEn);
    // An empty list has two causes, and the message tells them apart: no match, or no zone yet to
    // search in. The state is asked after the wait, so the text fits the selection of that moment.
    m_street->showSuggestions(rows, m_state.streetEnabled() ? "No streets found" : "Select zone first");
}

QCoro::Task<void> ContactInfoModal::lookUpBuildings(QString text) {
    QPointer<ContactInfoModal> self(this);
    auto found = co_await m_state.buildingSuggestions(text.toStdString());
    if (!self || !found)
        co_return;
    if (!found->error.empty()) {
        m_building->showError(QString::fromStdString(found->error));
        co_return;
    }
    m_buildings = std::move(found->entries);
    QStringList rows;
    // A building is listed by its number alone, the same text refresh() shows once it is selected.
    for (const Building& building : m_buildings)
        rows << number(building.buildingNumber);
    m_building->showSuggestions(rows,
                                m_state.buildingEnabled() ? "No buildings found" : "Select street first");
}

// Hides QDialog::done(int) by name inside this class but does not override it; accept() and
// reject() still close through the base version.
QCoro::Task<void> ContactInfoModal::done() {
    QPointer<ContactInfoModal> self(this);
    const bool handedOn = co_await m_state.done(m_address->toPlainText().toStdString());
    // When the state does not hand on, the dialog stays open with its entries, and Done can be
    // pressed again.
    if (!self || !handedOn)
        co_return;
    // Set before accept(), which emits finished at once: the handler would otherwise read false
    // and report a dismissal for an order that went through.
    m_handedOn = true;
    accept();
}
