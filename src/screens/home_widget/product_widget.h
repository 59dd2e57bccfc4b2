#pragma once

#include "model/variation_model.h"
#include "screens/home_widget/press_hold.h"
#include "screens/home_widget/scan_burst_filter.h"

#include <QDialog>
#include <QPointer>
#include <QWidget>

#include <vector>

class ProductListWidgetState;
class ProductWidgetState;

class QPushButton;
class QScrollArea;

// The product grid: four square cards a row, each with picture, name and
// price; a tap adds the product or opens the variation popup. An empty
// answer to a search text opens the "Add Product" dialog. Cards are filled
// anew by position: a press held on one acts on the product it showed.
class ProductWidget : public QWidget, public PressHold::Recycles {
    Q_OBJECT
public:
    ProductWidget(ProductListWidgetState& list, ProductWidgetState& state, QWidget* parent = nullptr);

    // The "Add Product" dialog while it is open (null once it closed).
    QDialog* addProductDialog() const { return m_addProduct; }
    // A press held on a card acts on the product it showed
    // (ProductWidgetState::letGoPress).
    std::function<QWidget*()> aimOf(QWidget* pressed) override;

signals:
    // The "Add Product" offer opened its dialog (addProductDialog()).
    void addProductDialogOpened();
    // A scanner's code came while the offer's dialog showed the form as it
    // opened: the dialog closed unsaved, and the keys are the sales
    // screen's next scan (with its Return's stamp when it came with one).
    void scanPassedOn(const std::vector<ScanBurstFilter::Key>& keys, std::optional<quint64> returnStamp);
    // Keys the window system addressed to the offer after it closed (the
    // next code's, made before the keyboard left it), in order: the sales
    // screen's, as if typed there.
    void keysPassedOn(const std::vector<ScanBurstFilter::Key>& keys);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void rebuild();
    void placeCards();
    void refreshCard(int index);
    void openAddProduct(const QString& sku);
    // Hidden, the closed offer keeps its window until another window has the
    // keyboard, and then goes.
    void dropWhenKeysLeave(QDialog* dialog);
    void openVariationPopup(const std::vector<VariationModel>& variations);

    ProductListWidgetState& m_list;
    ProductWidgetState& m_state;
    QScrollArea* m_scroll;
    QWidget* m_body;
    std::vector<QPushButton*> m_cards;
    QPointer<QDialog> m_addProduct;
};
