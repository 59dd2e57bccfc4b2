#pragma once

#include <QCoro/QCoroTask>
#include <QWidget>

class AppButton;
class CardListModel;
class QComboBox;
class QGridLayout;
class QLabel;
class QListView;
class QStackedWidget;
class ProductApiWidgetState;

// The product tab: "Load From Online" and "Delete All", the page-size
// drop-down, and the stored catalogue in four sections (product cards with
// their kitchen-id field; variations, locations and combo components as
// small cards), or the progress of a load. What it does is its state's.
class ProductApiWidget : public QWidget {
    Q_OBJECT
public:
    explicit ProductApiWidget(QWidget* parent = nullptr);

    ProductApiWidgetState* state() const { return m_state; }
    AppButton* loadButton() const { return m_loadButton; }
    AppButton* deleteButton() const { return m_deleteButton; }
    QComboBox* pageSizeBox() const { return m_pageSize; }
    bool isShowingProgress() const;
    QString progressText() const;
    // The notice of a product load cut short, empty when none is shown.
    QString cutLoadText() const;
    // The section titles, in order: products, variations, locations, combo variations.
    QStringList sectionTitles() const;
    // The product cards, in list order.
    QList<QWidget*> productCards() const;

signals:
    void loadFinished();
    void deleteFinished();

private:
    struct Section {
        QLabel* title;
        QLabel* empty;
        QListView* view; // null for the products
    };
    Section addSection(QWidget* page, const QString& empty, CardListModel* model, const QString& viewName);
    QWidget* productCard(int index);
    void redraw();
    void redrawLists();
    void redrawCutLoad();
    QCoro::Task<void> _loadFromOnline();
    QCoro::Task<void> _deleteAllProducts();

    ProductApiWidgetState* m_state;
    AppButton* m_loadButton;
    AppButton* m_deleteButton;
    QComboBox* m_pageSize;
    QStackedWidget* m_pages;
    QLabel* m_progress;
    QLabel* m_cutLoad;
    Section m_products{}, m_variations{}, m_locations{}, m_combos{};
    QWidget* m_productCards;
    QGridLayout* m_productGrid;
};
