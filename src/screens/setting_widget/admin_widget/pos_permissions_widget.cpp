/*
 * Draws the permissions panel from a state object and redraws it whole when the state signals a
 * change. The business type and staff list come first, and the permission cards follow once a
 * staff member is selected. Controls pass the user's action to the state and keep no data
 * themselves. Only the open or closed flags of the cards, in m_expanded, are held here, so that a
 * redraw does not fold the cards the user opened.
 */
#include "screens/setting_widget/admin_widget/pos_permissions_widget.h"

#include "screens/setting_widget/admin_widget/admin_controls.h"
#include "screens/widgets/progress_ring.h"
#include "state/setting_widget/admin_widget/pos_permissions_widget_state.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// A collapsible card: a bold title that opens and closes its body.
QWidget* collapsible(const QString& title, QWidget* body, bool& expanded, QWidget* parent) {
    // The flag passed as expanded must outlive the card, since the toggle handler below keeps a
    // reference to it. The caller gives an element of m_expanded, which therefore must not move in
    // memory while cards exist.
    auto* card = new QFrame(parent);
    card->setFrameShape(QFrame::StyledPanel);
    auto* column = new QVBoxLayout(card);
    auto* header = new QToolButton(card);
    header->setObjectName(title);
    header->setText(title);
    header->setCheckable(true);
    header->setChecked(expanded);
    header->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    header->setArrowType(expanded ? Qt::DownArrow : Qt::RightArrow);
    QFont font = header->font();
    font.setBold(true);
    header->setFont(font);
    column->addWidget(header);
    // The body is built without a parent and gets its owner here. Reparenting hides a widget, so
    // its visibility is set afterwards.
    body->setParent(card);
    body->setVisible(expanded);
    column->addWidget(body);
    // Writing the flag back is what lets the next rebuild create this card in the same position.
    // With the card as context, the connection ends when the card is deleted.
    QObject::connect(header, &QToolButton::toggled, card, [header, body, &expanded](bool open) {
        expanded = open;
        body->setVisible(open);
        header->setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
    });
    return card;
}

} // namespace

// Without a given state the widget makes its own. A given one is reparented below, so the widget
// owns it either way and the caller must not delete it.
POSPermissionsWidget::POSPermissionsWidget(POSPermissionsWidgetState* state, QWidget* parent)
    : QWidget(parent), m_state(state ? state : new POSPermissionsWidgetState({}, this)),
      m_layout(new QVBoxLayout(this)) {
    setObjectName("POSPermissionsWidget");
    if (state)
        state->setParent(this);
    // Connected before loading, so changes signalled during or after the loads are drawn. The call
    // to rebuild below gives a first view even if none came.
    connect(m_state, &POSPermissionsWidgetState::changed, this, &POSPermissionsWidget::rebuild);
    m_state->loadAppType();
    m_state->loadStaff();
    rebuild();
}

// Replaces everything under m_content. It can run inside a signal from one of the very controls it
// replaces, for example a tile's check box, so the old tree must not be deleted directly.
void POSPermissionsWidget::rebuild() {
    if (m_content) {
        // Out of the tree at once, deleted once its signal has returned.
        m_content->hide();
        m_content->setParent(nullptr);
        m_content->deleteLater();
    }
    // Set before the builders are called, as they use m_content as the parent of their cards.
    m_content = new QWidget(this);
    auto* column = new QVBoxLayout(m_content);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(_buildAppTypeSelector());
    column->addWidget(_buildStaffDropdown());
    // Permissions belong to a staff member, so without a selected one there is nothing to show or
    // change.
    if (m_state->selectedStaffId()) {
        column->addWidget(
            _buildPermissionSection(tr("Main Screen Features"), POSPermissionsWidgetState::mainScreenKeys()));
        column->addWidget(_buildPermissionSection(tr("Top Bar Navigation"),
                                                  POSPermissionsWidgetState::topBarNavigationKeys()));
        column->addWidget(_buildSubPermissions());
        column->addWidget(
            _buildPermissionSection(tr("Top Bar Settings"), POSPermissionsWidgetState::topBarSettingsKeys()));
    }
    column->addStretch();
    m_layout->addWidget(m_content);
}

QWidget* POSPermissionsWidget::_buildAppTypeSelector() {
    auto* card = new QFrame(m_content);
    auto* column = new QVBoxLayout(card);
    column->addWidget(AdminControls::heading(tr("Business Type"), card));
    auto* row = new QHBoxLayout();
    const struct {
        const char* type;
        QString label;
        QString icon;
    } cards[] = {{"restaurant", tr("Restaurant"), QStringLiteral("🍴")},
                 {"retail", tr("Retail"), QStringLiteral("🛒")}};
    for (const auto& c : cards) {
        auto* button = new QPushButton(c.icon + "  " + c.label, card);
        button->setObjectName(c.label);
        button->setCheckable(true);
        // Inside a dialog a push button is auto-default, and pressing Enter could then switch the
        // business type by accident.
        button->setAutoDefault(false);
        // An app type that is neither of the two leaves both buttons unselected.
        const bool selected = m_state->appType() == c.type;
        button->setChecked(selected);
        button->setStyleSheet(
            selected ? "QPushButton { border: 2px solid #1E88E5; background: #E3F2FD; color: #1E88E5; }"
                     : "QPushButton { border: 1px solid #BDBDBD; color: #757575; }");
        const std::string type = c.type;
        connect(button, &QPushButton::clicked, this, [this, type] { m_state->saveAppType(type); });
        row->addWidget(button);
    }
    column->addLayout(row);
    return card;
}

// Gives one of three cards: a progress ring while staff are loading, a note when the list is
// empty, else the combo box. Loading is tested first, so an empty list is not reported before the
// load is over.
QWidget* POSPermissionsWidget::_buildStaffDropdown() {
    auto* card = new QFrame(m_content);
    auto* column = new QVBoxLayout(card);
    if (m_state->isLoading()) {
        column->addWidget(new ProgressRing(32, 3, ButtonStyle::primaryColor(), card), 0, Qt::AlignCenter);
        return card;
    }
    if (m_state->staff().empty()) {
        auto* none = new QLabel(tr("No staff available"), card);
        none->setObjectName("No staff available");
        column->addWidget(none);
        return card;
    }
    column->addWidget(AdminControls::heading(tr("Select Staff"), card));
    auto* combo = new QComboBox(card);
    combo->setObjectName("Select Staff");
    // The id is stored as text because the state's selected id is a string, and findData below
    // must compare like with like.
    for (const WaiterModel& member : m_state->staff())
        combo->addItem(QString::fromStdString(member.firstName + " (" + member.username + ")"),
                       QString::number(member.id));
    // An id that is no longer in the list gives index -1, which leaves the combo box blank.
    if (const auto& selected = m_state->selectedStaffId())
        combo->setCurrentIndex(combo->findData(QString::fromStdString(*selected)));
    // activated answers the user alone, so setCurrentIndex above does not select again. It also
    // fires when the shown entry is picked, which lets the first name be chosen while nobody is
    // selected yet.
    connect(combo, &QComboBox::activated, this, [this, combo](int index) {
        m_state->selectStaff(combo->itemData(index).toString().toStdString());
    });
    column->addWidget(combo);
    return card;
}

// One row for a permission key, with its label, its status and a box. The colours and the status
// text are fixed when the tile is built, so a change shows after the next rebuild.
QWidget* POSPermissionsWidget::permissionTile(const std::string& key, const QString& label, QWidget* parent) {
    const bool declined = m_state->isDeclined(key);
    auto* tile = new QFrame(parent);
    tile->setStyleSheet(declined ? "QFrame { background: #FFEBEE; }" : "");
    auto* row = new QHBoxLayout(tile);
    auto* texts = new QVBoxLayout();
    texts->addWidget(new QLabel(label, tile));
    auto* status = new QLabel(declined ? tr("Declined") : tr("Allowed"), tile);
    status->setStyleSheet(declined ? "color: red;" : "color: green;");
    texts->addWidget(status);
    row->addLayout(texts);
    row->addStretch();
    auto* toggle = new QCheckBox(tile);
    toggle->setObjectName(QString::fromStdString(key));
    // A checked box means declined, not allowed, and updatePermission gets the value in the same
    // sense. The connect follows, so showing the current value does not count as a change.
    toggle->setChecked(declined);
    connect(toggle, &QCheckBox::toggled, this, [this, key](bool on) { m_state->updatePermission(key, on); });
    row->addWidget(toggle);
    return tile;
}

QWidget* POSPermissionsWidget::_buildPermissionSection(const QString& title,
                                                       const std::vector<std::string>& keys) {
    auto* body = new QWidget();
    auto* column = new QVBoxLayout(body);
    for (const std::string& key : keys) {
        // Keys hidden for the current business type get no tile. Their stored values are not
        // touched here.
        if (POSPermissionsWidgetState::isHiddenFor(key, m_state->appType()))
            continue;
        column->addWidget(permissionTile(
            key, QString::fromStdString(POSPermissionsWidgetState::getPermissionDisplayName(key)), body));
    }
    // The section is recognised by comparing its whole key list, and the slot picks its open flag.
    // Any list but the first two falls to slot 2, so a further section would need a slot of its
    // own to avoid sharing that flag.
    const int slot = keys == POSPermissionsWidgetState::mainScreenKeys()         ? 0
                     : keys == POSPermissionsWidgetState::topBarNavigationKeys() ? 1
                                                                                 : 2;
    return collapsible(title, body, m_expanded[slot], m_content);
}

QWidget* POSPermissionsWidget::_buildSubPermissions() {
    auto* body = new QWidget();
    auto* column = new QVBoxLayout(body);
    // Slots 0 to 2 belong to the plain sections and 3 to the outer card, so parents start at 4.
    // Two parents use 4 and 5, and m_expanded must have room for 4 plus the number of parents.
    int slot = 4;
    for (const auto& [parentKey, children] : POSPermissionsWidgetState::subPermissions()) {
        auto* group = new QWidget();
        auto* rows = new QVBoxLayout(group);
        rows->setContentsMargins(24, 0, 0, 0);
        // The stored key joins parent and child, so parent "a" with child "b" gives "a_b" and
        // equal child names under different parents stay apart. The display name is looked up by
        // the child alone.
        for (const std::string& child : children)
            rows->addWidget(permissionTile(
                parentKey + "_" + child,
                QStringLiteral("• ") +
                    QString::fromStdString(POSPermissionsWidgetState::getPermissionDisplayName(child)),
                group));
        // Flags go by position, so subPermissions() must list its parents in the same order on
        // each rebuild, or an open group would pass its flag to another.
        column->addWidget(collapsible(
            QString::fromStdString(POSPermissionsWidgetState::getPermissionDisplayName(parentKey)), group,
            m_expanded[slot++], body));
    }
    return collapsible(tr("Sub-Permissions"), body, m_expanded[3], m_content);
}
