/*
 * Puts the filter bar over a stack of two pages, the product grid and a progress ring, and lets
 * the state's loading flag choose between them. The filter and the grid work on the same state
 * object, and scans or keys the grid passes on are typed into the filter.
 */
#include "screens/home_widget/product_list_widget.h"

#include "screens/home_widget/filter_widget.h"
#include "screens/home_widget/product_widget.h"
#include "screens/widgets/button_style.h"
#include "screens/widgets/progress_ring.h"
#include "state/home_widget/product_widget_state.h"

#include <QStackedWidget>
#include <QVBoxLayout>

ProductListWidget::ProductListWidget(SaleSession& session, std::shared_ptr<SalesReads> reads, QWidget* parent)
    : QWidget(parent),
      m_state(new ProductListWidgetState(
          session, ProductListWidgetState::Collaborators{reads, nullptr, std::nullopt}, this)),
      m_gridState(&m_state->grid()) {
    setObjectName("ProductListWidget");
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_filter = new FilterWidget(*m_state, m_gridState, this);
    column->addWidget(m_filter);
    m_pages = new QStackedWidget(this);
    // The pages paint their own background, the screen's colour: switching
    // from the ring to the grid, and the ring's turns, repaint the pane
    // alone, not the whole screen beneath.
    m_pages->setAutoFillBackground(true);
    m_grid = new ProductWidget(*m_state, *m_gridState, m_pages);
    auto* busy = new QWidget(m_pages);
    auto* busyLayout = new QVBoxLayout(busy);
    busyLayout->addWidget(new ProgressRing(40, 4, ButtonStyle::primaryColor(), busy), 0, Qt::AlignCenter);
    // The order of adding sets the page numbers used below: the grid is 0 and the ring 1. The
    // first page added is the one shown at the start.
    m_pages->addWidget(m_grid);
    m_pages->addWidget(busy);
    column->addWidget(m_pages, 1);
    connect(m_state, &ProductListWidgetState::loadingChanged, this,
            [this](bool loading) { m_pages->setCurrentIndex(loading ? 1 : 0); });
    connect(m_grid, &ProductWidget::scanPassedOn, m_filter, &FilterWidget::typeScan);
    connect(m_grid, &ProductWidget::keysPassedOn, m_filter, &FilterWidget::typeKeys);
    // Started last, so that a loadingChanged emitted during the start already finds its handler.
    m_state->start();
}
