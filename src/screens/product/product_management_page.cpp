/*
 * Shows the products in a paged table and runs the edit and delete dialogs for a row. The state
 * holds the rows and the search; its rowsChanged signal makes the page rebuild the table, and the
 * row buttons carry their own copy of the product. Editing first awaits the values from the state,
 * then opens a dialog whose save step awaits the state again and learns whether to close. Both
 * dialogs open without blocking, so the handlers keep copies and guarded pointers, not references
 * to locals.
 */
#include "screens/product/product_management_page.h"

#include "screens/app_navigator.h"
#include "screens/widgets/button_style.h"
#include "screens/widgets/list_page_frame.h"
#include "screens/widgets/paged_table.h"
#include "state/product/product_management_page_state.h"
#include "shell/route_names.h"

#include <QCoro/QCoroTask>
#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

QTableWidgetItem* cell(const std::string& text, Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter) {
    auto* item = new QTableWidgetItem(QString::fromStdString(text));
    item->setTextAlignment(alignment);
    return item;
}

// A dialog that only its own buttons close (not Esc, not a click outside).
class ButtonsOnlyDialog : public QDialog {
public:
    using QDialog::QDialog;
    // Esc and the window's close button both end up in reject(), so leaving it empty keeps the
    // dialog open for them.
    void reject() override {}
    // Goes to done() directly because reject() does nothing here. It hides QWidget::close(), which
    // is not virtual, so it has to be called through a ButtonsOnlyDialog pointer. With
    // WA_DeleteOnClose set, done() also deletes the dialog.
    void close() { QDialog::done(QDialog::Rejected); }
};

QLineEdit* editField(QWidget* parent, const QString& label, const std::string& text) {
    auto* field = new QLineEdit(QString::fromStdString(text), parent);
    field->setObjectName(label);
    field->setPlaceholderText(label);
    return field;
}

} // namespace

ProductManagementPage::ProductManagementPage(QWidget* parent)
    : QWidget(parent), m_state(new ProductManagementPageState(nullptr, this)) {
    setObjectName("ProductManagementPage");
    QVBoxLayout* body = ListPageFrame::bodyUnderTopBar(this);
    m_paged = new PagedTable(m_state, {tr("ID"), tr("Name"), tr("SKU"), tr("Type"), tr("Actions")}, this);
    m_search = new QLineEdit(this);
    m_search->setObjectName("Search products");
    m_search->setPlaceholderText(QStringLiteral("Enter product name or SKU"));
    m_search->setToolTip(QStringLiteral("Search products"));
    m_search->addAction(QIcon::fromTheme("edit-find"), QLineEdit::LeadingPosition);
    // Index 0 puts the search in front of whatever the paged table already has in its top row.
    m_paged->topRow()->insertWidget(0, m_search, 1);
    body->addWidget(m_paged, 1);

    QPushButton* add = ListPageFrame::addButton(this, "AddProduct", QStringLiteral("Add product"));
    body->addWidget(add, 0, Qt::AlignRight);
    connect(add, &QPushButton::clicked, this, [this] { m_state->_addProduct(); });

    // Connected before load(), so rows that arrive during that call are shown too.
    connect(m_state, &PagedListState::rowsChanged, this, &ProductManagementPage::showRows);
    // The first page loads before the search field is listened to.
    m_state->load();
    connect(m_search, &QLineEdit::textChanged, this,
            [this](const QString& text) { m_state->_onSearchChanged(text.toStdString()); });
}

void ProductManagementPage::registerRoute() {
    AppNavigator::registerRoute(RouteNames::productManagementPage,
                                [](const Json&) -> QWidget* { return new ProductManagementPage(); });
}

// Rebuilds the whole page of rows. Setting an item or cell widget replaces the one the table held
// there, and a smaller row count drops the surplus rows, so old buttons and their connections do
// not pile up.
void ProductManagementPage::showRows() {
    QTableWidget* table = m_paged->table();
    const auto& rows = m_state->rows();
    table->setRowCount(static_cast<int>(rows.size()));
    for (int row = 0; row < static_cast<int>(rows.size()); ++row) {
        const ProductModel& product = rows[static_cast<size_t>(row)];
        table->setItem(row, 0, cell(std::to_string(product.id)));
        table->setItem(row, 1, cell(product.name));
        table->setItem(row, 2, cell(product.sku, Qt::AlignRight | Qt::AlignVCenter));
        table->setItem(row, 3, cell(product.type));
        auto* actions = new QWidget(table);
        auto* line = new QHBoxLayout(actions);
        line->setContentsMargins(2, 0, 2, 0);
        // The id makes the button names unique within the table: product 12 gets "Edit 12" and
        // "Delete 12".
        const QString id = QString::number(product.id);
        auto* edit = new QPushButton(QStringLiteral("✎"), actions);
        edit->setObjectName("Edit " + id);
        edit->setToolTip(QStringLiteral("Edit"));
        edit->setStyleSheet(QStringLiteral("color: %1;").arg(ButtonStyle::primaryColor().name()));
        auto* remove = new QPushButton(QStringLiteral("🗑"), actions);
        remove->setObjectName("Delete " + id);
        remove->setToolTip(QStringLiteral("Delete"));
        remove->setStyleSheet(QStringLiteral("color: #D32F2F;"));
        line->addWidget(edit);
        line->addWidget(remove);
        table->setCellWidget(row, 4, actions);
        // The product is captured by value, because the state's rows may have been replaced by the
        // time the button is clicked.
        connect(edit, &QPushButton::clicked, this, [this, product] { openEditDialog(product); });
        connect(remove, &QPushButton::clicked, this, [this, product] { askDelete(product); });
    }
}

// Takes the product by value so that it lives in the coroutine's own frame; a reference could be
// dead after the co_await. The caller drops the returned task, and the coroutine still runs to its
// end.
QCoro::Task<void> ProductManagementPage::openEditDialog(ProductModel product) {
    // The page can be destroyed while the values are awaited. The guarded pointer then becomes
    // null and no dialog is opened, just as when the state returns no values.
    QPointer<ProductManagementPage> self(this);
    const std::optional<ProductEditValues> values = co_await m_state->_editProduct(std::move(product));
    if (self && values)
        self->showEditDialog(*values);
}

void ProductManagementPage::showEditDialog(const ProductEditValues& values) {
    auto* dialog = new ButtonsOnlyDialog(this);
    dialog->setObjectName("EditProductDialog");
    dialog->setWindowTitle(QStringLiteral("Edit Product Details"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setMaximumWidth(600);
    auto* column = new QVBoxLayout(dialog);
    auto* heading = new QLabel(QStringLiteral("✎ Edit Product Details"), dialog);
    QFont font = heading->font();
    font.setBold(true);
    heading->setFont(font);
    column->addWidget(heading);
    column->addWidget(new QLabel(QStringLiteral("Product Information"), dialog));
    auto* name = editField(dialog, QStringLiteral("Product Name"), values.name);
    auto* sku = editField(dialog, QStringLiteral("SKU"), values.sku);
    column->addWidget(name);
    column->addWidget(sku);
    column->addWidget(new QLabel(QStringLiteral("Pricing Details"), dialog));
    auto* prices = new QHBoxLayout();
    auto* purchase = editField(dialog, QStringLiteral("Purchase Price ($)"), values.purchasePrice);
    auto* margin = editField(dialog, QStringLiteral("Profit Margin (%)"), values.margin);
    auto* selling = editField(dialog, QStringLiteral("Selling Price ($)"), values.sellingPrice);
    for (QLineEdit* field : {purchase, margin, selling}) {
        // A hint for on-screen keyboards only. It does not stop other characters, so the texts may
        // still be no numbers.
        field->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
        prices->addWidget(field);
    }
    column->addLayout(prices);
    auto* buttons = new QHBoxLayout();
    buttons->addStretch();
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), dialog);
    cancel->setObjectName("Cancel");
    auto* save = new QPushButton(QStringLiteral("Save Product"), dialog);
    save->setObjectName("Save Product");
    save->setStyleSheet(QStringLiteral("background: #2E7D32; color: white;"));
    buttons->addWidget(cancel);
    buttons->addWidget(save);
    column->addLayout(buttons);

    // Copied out because values is a reference that need not outlive this call, while the lambdas
    // below run as long as the dialog is open.
    const long long productId = values.productId;
    // Takes a fresh snapshot of the fields on each call. The lambda copies the field pointers,
    // which stay valid while the dialog lives; the connections that use it have the dialog as
    // context and end with it.
    auto current = [=] {
        ProductEditValues now;
        now.productId = productId;
        now.name = name->text().toStdString();
        now.sku = sku->text().toStdString();
        now.purchasePrice = purchase->text().toStdString();
        now.margin = margin->text().toStdString();
        now.sellingPrice = selling->text().toStdString();
        return now;
    };
    // The calculator's writes are not edits, so they start no other run.
    auto recalculate = [=] {
        // Runs the calculator on a snapshot and writes back margin and selling price only, never
        // the purchase price. A field is written only if its text differs, since setText() would
        // move the cursor to the end while the user is typing in it.
        ProductEditValues now = current();
        now.updateCalculations();
        if (margin->text().toStdString() != now.margin)
            margin->setText(QString::fromStdString(now.margin));
        if (selling->text().toStdString() != now.sellingPrice)
            selling->setText(QString::fromStdString(now.sellingPrice));
    };
    for (QLineEdit* field : {purchase, margin, selling})
        connect(field, &QLineEdit::textEdited, dialog, recalculate);
    // Cancel needs close(), as the usual reject() is empty in this dialog.
    connect(cancel, &QPushButton::clicked, dialog, &ButtonsOnlyDialog::close);
    QPointer<ButtonsOnlyDialog> guard(dialog);
    // The coroutine lambda captures nothing and gets what it needs as parameters. Parameters are
    // kept in the coroutine frame, whereas captures would belong to a lambda object that may be
    // gone when the save returns.
    const auto saveTask = [](ProductManagementPageState* state, QPointer<ButtonsOnlyDialog> open,
                             ProductEditValues edited) -> QCoro::Task<void> {
        // A false result leaves the dialog open with the typed values. The pointer is checked as
        // well, because the dialog may have gone during the wait.
        const bool closes = co_await state->saveEdit(std::move(edited));
        if (closes && open)
            open->close();
    };
    connect(save, &QPushButton::clicked, dialog,
            [this, guard, current, saveTask] { saveTask(m_state, guard, current()); });
    // open() returns at once, so this method ends while the dialog is still on screen.
    dialog->open();
}

void ProductManagementPage::askDelete(const ProductModel& product) {
    // A plain QDialog, so here Esc means the same as Cancel.
    auto* dialog = new QDialog(this);
    dialog->setObjectName("DeleteProductDialog");
    dialog->setWindowTitle(QStringLiteral("Delete Product"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    auto* column = new QVBoxLayout(dialog);
    column->addWidget(new QLabel(QStringLiteral("Delete Product"), dialog));
    column->addWidget(new QLabel(
        QStringLiteral("Are you sure you want to delete %1?").arg(QString::fromStdString(product.name)),
        dialog));
    auto* buttons = new QHBoxLayout();
    buttons->addStretch();
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), dialog);
    cancel->setObjectName("Cancel");
    auto* remove = new QPushButton(QStringLiteral("Delete"), dialog);
    remove->setObjectName("Delete");
    remove->setStyleSheet(QStringLiteral("color: #D32F2F;"));
    buttons->addWidget(cancel);
    buttons->addWidget(remove);
    column->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    // The product is copied into the handler because the parameter is only a reference and the
    // answer comes later.
    connect(remove, &QPushButton::clicked, dialog, [this, dialog, product] {
        // Closes the question before the deletion starts. Qt defers deleting the dialog to the
        // event loop, so the handler and its copy of the product are still there for the next
        // line.
        dialog->accept();
        m_state->_deleteProduct(product);
    });
    dialog->open();
}
