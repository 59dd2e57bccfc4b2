/*
 * Shows a page of contacts with their dues and starts payments on them. User input goes to the
 * state as a page, tab, search or page size request; the state answers with its changed signal,
 * and redraw() then rebuilds the visible area, the page text and the buttons from the state alone.
 * A pay button opens the payment dialog on a copy of its contact, and an accepted dialog makes the
 * state fetch the contacts again, so the dues on screen follow the payment. The constructor
 * connects everything before it asks for the first load.
 */
#include "screens/customer_due/customer_due_page.h"

#include "helpers/json.h"
#include "screens/app_navigator.h"
#include "screens/customer_due/add_payment_modal.h"
#include "screens/home_widget/top_bar_widget.h"
#include "screens/widgets/progress_ring.h"
#include "screens/widgets/screen_text.h"
#include "shell/route_names.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyle>
#include <QTabBar>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The values are page indexes of m_area, so they must keep the order in which the constructor adds
// the four pages.
enum Area { loadingArea, errorArea, emptyArea, tableArea };

// Cells are enabled only, so they can be neither selected nor edited. The default colour is an
// invalid QColor, which leaves the table's own text colour in place.
QTableWidgetItem* dueCell(const QString& text, QColor colour = QColor(), bool bold = false) {
    auto* item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsEnabled);
    if (colour.isValid())
        item->setForeground(colour);
    if (bold) {
        QFont font = item->font();
        font.setBold(true);
        item->setFont(font);
    }
    return item;
}

QPushButton* stripButton(const char* name, QStyle::StandardPixmap icon, QWidget* parent) {
    auto* button = new QPushButton(parent->style()->standardIcon(icon), QString(), parent);
    button->setObjectName(name);
    return button;
}

} // namespace

CustomerDuePage::CustomerDuePage(QWidget* parent) : QWidget(parent) {
    setObjectName("CustomerDuePage");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new TopBarWidget(this));

    m_tabs = new QTabBar(this);
    m_tabs->setObjectName("Tabs");
    // The tab's index is what the state is told on a switch: 0 for customers, 1 for suppliers.
    m_tabs->addTab(style()->standardIcon(QStyle::SP_DirHomeIcon), tr("Customers"));
    m_tabs->addTab(style()->standardIcon(QStyle::SP_ComputerIcon), tr("Suppliers"));
    QFont bold = m_tabs->font();
    bold.setBold(true);
    m_tabs->setFont(bold);
    layout->addWidget(m_tabs);

    auto* row = new QHBoxLayout();
    m_search = new QLineEdit(this);
    m_search->setObjectName("SearchContacts");
    m_search->setPlaceholderText(tr("Search contacts..."));
    m_search->addAction(style()->standardIcon(QStyle::SP_FileDialogContentsView), QLineEdit::LeadingPosition);
    m_search->setClearButtonEnabled(true);
    row->addWidget(m_search, 1);
    m_pageSize = new QComboBox(this);
    m_pageSize->setObjectName("PageSize");
    // The number travels as item data beside the shown text, so both the handler below and
    // redraw() work with the size itself and never parse the label.
    for (int size : CustomerDuePageState::pageSizeChoices())
        m_pageSize->addItem(QString::number(size) + tr(" / page"), size);
    row->addWidget(m_pageSize);
    layout->addLayout(row);

    m_area = new QStackedWidget(this);
    auto* loading = new QWidget(m_area);
    (new QVBoxLayout(loading))
        ->addWidget(new ProgressRing(40, 4, QColor(0xFF05549B), loading), 0, Qt::AlignCenter);
    m_area->addWidget(loading);

    auto* errorBox = new QWidget(m_area);
    auto* errorLayout = new QVBoxLayout(errorBox);
    auto* errorIcon = new QLabel(errorBox);
    errorIcon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxCritical).pixmap(48));
    errorLayout->addStretch(1);
    errorLayout->addWidget(errorIcon, 0, Qt::AlignCenter);
    m_error = new QLabel(errorBox);
    m_error->setObjectName("ErrorText");
    m_error->setStyleSheet("color: red;");
    m_error->setAlignment(Qt::AlignCenter);
    m_error->setWordWrap(true);
    errorLayout->addWidget(m_error);
    auto* retry = new QPushButton(tr("Retry"), errorBox);
    retry->setObjectName("Retry");
    connect(retry, &QPushButton::clicked, this, [this] { m_state._fetchContacts(); });
    errorLayout->addWidget(retry, 0, Qt::AlignCenter);
    errorLayout->addStretch(1);
    m_area->addWidget(errorBox);

    auto* empty = new QWidget(m_area);
    auto* emptyLayout = new QVBoxLayout(empty);
    auto* emptyIcon = new QLabel(empty);
    emptyIcon->setPixmap(style()->standardIcon(QStyle::SP_DirHomeIcon).pixmap(48));
    emptyLayout->addStretch(1);
    emptyLayout->addWidget(emptyIcon, 0, Qt::AlignCenter);
    auto* emptyText = new QLabel(tr("No contacts found"), empty);
    emptyText->setObjectName("NoContacts");
    emptyText->setStyleSheet("color: grey;");
    emptyLayout->addWidget(emptyText, 0, Qt::AlignCenter);
    emptyLayout->addStretch(1);
    m_area->addWidget(empty);

    // Starts without rows; the six columns must match the six headings and cells that fillTable()
    // sets.
    m_table = new QTableWidget(0, 6, m_area);
    m_table->setObjectName("ContactsTable");
    m_table->verticalHeader()->hide();
    m_table->setStyleSheet("QTableWidget { background: white; border-radius: 8px; }");
    QFont headingFont = m_table->horizontalHeader()->font();
    headingFont.setBold(true);
    headingFont.setPointSize(14);
    m_table->horizontalHeader()->setFont(headingFont);
    m_area->addWidget(m_table);
    layout->addWidget(m_area, 1);

    auto* strip = new QHBoxLayout();
    strip->addStretch(1);
    m_first = stripButton("first", QStyle::SP_MediaSkipBackward, this);
    m_previous = stripButton("previous", QStyle::SP_ArrowBack, this);
    m_pageText = new QLabel(this);
    m_pageText->setObjectName("PageText");
    m_pageText->setStyleSheet(
        "font-weight: bold; border-radius: 12px; padding: 4px 12px; background: #e8eef7;");
    m_next = stripButton("next", QStyle::SP_ArrowForward, this);
    m_last = stripButton("last", QStyle::SP_MediaSkipForward, this);
    for (QWidget* w :
         {static_cast<QWidget*>(m_first), static_cast<QWidget*>(m_previous),
          static_cast<QWidget*>(m_pageText), static_cast<QWidget*>(m_next), static_cast<QWidget*>(m_last)})
        strip->addWidget(w);
    strip->addStretch(1);
    layout->addLayout(strip);

    connect(m_first, &QPushButton::clicked, this, [this] { m_state._goToPage(1); });
    // The neighbouring page is worked out at the click from the state's current page. The page
    // number is not checked here: redraw() keeps the button disabled below page 2.
    connect(m_previous, &QPushButton::clicked, this,
            [this] { m_state._goToPage(m_state.currentPage() - 1); });
    connect(m_next, &QPushButton::clicked, this, [this] { m_state._goToPage(m_state.currentPage() + 1); });
    // The count is a long long in the state, while a page number is an int.
    connect(m_last, &QPushButton::clicked, this, [this] { m_state._goToPage(int(m_state.pageCount())); });
    // Connected only after both tabs were added, because adding the first tab to an empty bar
    // already sends currentChanged.
    connect(m_tabs, &QTabBar::currentChanged, this, [this](int tab) {
        // After the switch has been drawn, as the tab settles.
        QTimer::singleShot(0, this, [this, tab] { m_state._handleTabChange(tab); });
    });
    // Only the user's typing is an edit; the clear button empties the field
    // by itself, which fetches without going back to page 1.
    connect(m_search, &QLineEdit::textEdited, this,
            [this](const QString& text) { m_state.searchEdited(text.toStdString()); });
    // Fires for every change of the text, so the condition picks out an emptied field for which
    // the state still holds a search text. If the state's text is already empty there is nothing
    // to clear, and no second request is made.
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (text.isEmpty() && !m_state.searchText().empty())
            m_state.searchCleared();
    });
    // Sent only when the user picks an entry. The setCurrentIndex() call in redraw() does not
    // trigger it, so showing the state's size cannot ask for another fetch.
    connect(m_pageSize, &QComboBox::activated, this,
            [this](int index) { m_state.setPageSize(m_pageSize->itemData(index).toInt()); });
    connect(&m_state, &CustomerDuePageState::changed, this, &CustomerDuePage::redraw);

    // Draws the state as it stands before the load, so the page is not blank until the first
    // changed signal. The load comes after the connection above, so none of its signals are
    // missed.
    redraw();
    m_state._loadData();
}

AddPaymentModal* CustomerDuePage::paymentModal() const {
    return m_modal;
}

// The route's arguments are ignored; the page starts from its own fresh state.
void CustomerDuePage::registerRoute() {
    AppNavigator::registerRoute(RouteNames::customerDuePage,
                                [](const Json&) -> QWidget* { return new CustomerDuePage(); });
}

// Picks one area in a fixed order: loading hides an older error or list, an error hides contacts
// still held, and the table is filled only when it is about to be shown. The page size and page
// buttons are updated in every case.
void CustomerDuePage::redraw() {
    if (m_state.isLoading())
        m_area->setCurrentIndex(loadingArea);
    else if (m_state.errorText()) {
        m_error->setText(QString::fromStdString(*m_state.errorText()));
        m_area->setCurrentIndex(errorArea);
    } else if (m_state.contacts().empty())
        m_area->setCurrentIndex(emptyArea);
    else {
        fillTable();
        m_area->setCurrentIndex(tableArea);
    }
    // A size that is not among the choices gives -1, and the box then keeps its entry instead of
    // going blank.
    const int index = m_pageSize->findData(m_state.pageSize());
    if (index >= 0)
        m_pageSize->setCurrentIndex(index);
    const int page = m_state.currentPage();
    const long long count = m_state.pageCount();
    m_pageText->setText(tr("Page %1 of %2").arg(page).arg(count));
    // On page 1 of 3 the first two buttons are off and the last two on; on page 3 it is the other
    // way round. With a count of 0 and page 1 all four are off.
    m_first->setEnabled(page >= 2);
    m_previous->setEnabled(page >= 2);
    m_next->setEnabled(page < count);
    m_last->setEnabled(page < count);
}

// Rebuilds every row from the state's contacts. Setting an item or a cell widget replaces and
// deletes the one there before, so nothing of the previous page is left behind.
void CustomerDuePage::fillTable() {
    const bool customers = m_state.isCustomerTab();
    // Set on each fill because two headings depend on the tab.
    m_table->setHorizontalHeaderLabels(
        {tr("Name"), tr("Mobile"), customers ? tr("Sell Due") : tr("Purchase Due"),
         customers ? tr("Return Due") : QStringLiteral("—"), tr("Total Due"), tr("Actions")});
    const auto& contacts = m_state.contacts();
    m_table->setRowCount(int(contacts.size()));
    const QColor green(0xFF28A745);
    for (int row = 0; row < int(contacts.size()); ++row) {
        const Contact& contact = contacts[size_t(row)];
        // Which dues are worked out follows the tab, not the contact's own type.
        const auto a = CustomerDuePageState::amountsOf(contact, customers);
        m_table->setItem(row, 0, dueCell(QString::fromStdString(contact.name)));
        m_table->setItem(row, 1,
                         dueCell(contact.mobile ? QString::fromStdString(*contact.mobile) : tr("N/A")));
        // A positive due is orange for customers and teal for suppliers; zero or less is green.
        m_table->setItem(
            row, 2,
            dueCell(qr(a.due), a.due > 0 ? (customers ? QColor(0xFFFD7E14) : QColor(0xFF20C997)) : green));
        // Suppliers have no return due here, so the column stays and shows a grey dash.
        m_table->setItem(row, 3,
                         customers ? dueCell(qr(a.returnDue), a.returnDue > 0 ? QColor(0xFF6F42C1) : green)
                                   : dueCell(QStringLiteral("—"), Qt::gray));
        m_table->setItem(row, 4, dueCell(qr(a.totalDue), a.totalDue > 0 ? QColor(Qt::red) : green, true));
        auto* pay = new QToolButton(m_table);
        // Used only in the button's name; the click works on the contact itself, so a missing id
        // merely gives "Pay0".
        const long long id = contact.id.value_or(0);
        pay->setObjectName(QStringLiteral("Pay%1").arg(id));
        pay->setIcon(style()->standardIcon(QStyle::SP_DialogApplyButton));
        // A total of 0 or a negative one disables the button, so no payment can be started from
        // that row.
        const bool owes = a.totalDue > 0;
        pay->setEnabled(owes);
        pay->setToolTip(owes ? tr("Pay Due") : tr("No Due"));
        pay->setStyleSheet(owes ? "color: #0d6efd;" : "color: grey;");
        // The contact is captured by value: the reference points into the state's list, which a
        // later fetch may replace before the click.
        connect(pay, &QToolButton::clicked, this, [this, contact] { _showPaymentModal(contact); });
        m_table->setCellWidget(row, 5, pay);
    }
    m_table->resizeColumnsToContents();
}

void CustomerDuePage::_showPaymentModal(const Contact& contact) {
    // One payment dialog at a time. The pointer turns null when the dialog deletes itself, which
    // lets the next one open.
    if (m_modal)
        return;
    // Taken from the contact's type, so one with no type is handled as a supplier.
    const bool isCustomer = contact.type && *contact.type == "customer";
    m_modal = new AddPaymentModal(contact, m_state.paymentMethods(), isCustomer, this);
    m_modal->setAttribute(Qt::WA_DeleteOnClose);
    // Only an accepted dialog means a payment was recorded and the dues are out of date; after a
    // cancel the list stays as it is.
    connect(m_modal, &QDialog::finished, this, [this](int result) {
        if (result == QDialog::Accepted)
            m_state._fetchContacts();
    });
    // Returns at once; the result arrives through the finished signal above.
    m_modal->open();
}
