#pragma once

#include "state/home_widget/product_list_widget_state.h"

#include <QWidget>

#include <memory>

class FilterWidget;
class ProductWidget;
class ProductWidgetState;
class QStackedWidget;

// The left pane of the sales screen: the filter bar above the product grid,
// a progress ring in the grid's place while a load or search runs.
class ProductListWidget : public QWidget {
    Q_OBJECT
public:
    ProductListWidget(SaleSession& session, std::shared_ptr<SalesReads> reads, QWidget* parent = nullptr);

    ProductListWidgetState& state() const { return *m_state; }
    ProductWidgetState& gridState() const { return *m_gridState; }
    FilterWidget* filter() const { return m_filter; }
    ProductWidget* grid() const { return m_grid; }

private:
    ProductListWidgetState* m_state;
    ProductWidgetState* m_gridState;
    FilterWidget* m_filter;
    ProductWidget* m_grid;
    QStackedWidget* m_pages;
};
