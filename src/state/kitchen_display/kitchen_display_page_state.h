#pragma once

#include "model/sell_model.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>

#include <functional>
#include <vector>

// The kitchen display's data: the held orders and the display settings,
// which live only as long as the display.
class KitchenDisplayPageState : public QObject {
    Q_OBJECT
public:
    // The held sales of the chosen store; throws when the store can't be read.
    using HeldOrders = std::function<QCoro::Task<std::vector<SellModel>>()>;
    static HeldOrders sellController();

    static constexpr int defaultColumnCount = 3;
    static constexpr double defaultFontSize = 14.0;

    explicit KitchenDisplayPageState(HeldOrders heldOrders = sellController(), QObject* parent = nullptr);

    // Loads the held orders; a failure keeps the orders shown before and
    // shows "Failed to fetch orders: " and the error.
    QCoro::Task<void> _fetchRunningOrders();

    const std::vector<SellModel>& orders() const { return m_orders; }
    bool isLoading() const { return m_isLoading; }
    bool showSettings() const { return m_showSettings; }
    int columnCount() const { return m_columnCount; }
    double fontSize() const { return m_fontSize; }

    void toggleSettings();
    // The column slider's value, truncated.
    void setColumnSlider(double value);
    void setFontSize(double size);
    void resetToDefaults();

    // The column slider's stops (1 to 10 in 5 equal steps) and the stop a
    // move ends on.
    static std::vector<double> columnStops();
    static double snapColumnSlider(double value);
    // "14.0": the font size as its label shows it.
    static std::string fontSizeText(double size);

signals:
    void ordersChanged();
    void settingsChanged();

private:
    static QCoro::Task<void> fetch(QPointer<KitchenDisplayPageState> self, HeldOrders heldOrders);

    HeldOrders m_heldOrders;
    std::vector<SellModel> m_orders;
    bool m_isLoading = true;
    bool m_showSettings = false;
    int m_columnCount = defaultColumnCount;
    double m_fontSize = defaultFontSize;
};
