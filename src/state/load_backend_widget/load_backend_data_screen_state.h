#pragma once

#include <QObject>

#include <string>
#include <vector>

// The tabs of the load-data screen, in the order of their chips.
enum class LoadTab {
    businessLocations,
    product,
    paymentMethods,
    contact,
    expense,
    table,
    waiter,
    taxonomy,
    typeOfService,
    locationPriceGroup,
    brand,
    unit,
    warranties,
};

struct LoadTabEntry {
    const char* title;     // the chip's title
    const char* hiddenKey; // hides the tab when in the hidden-feature list
    LoadTab tab;
};

// The load-data screen's state: which tabs the signed-in user sees and which
// of them is selected. The position counts visible tabs only.
class LoadBackendDataScreenState : public QObject {
    Q_OBJECT
public:
    // With the hidden-feature list of the process.
    explicit LoadBackendDataScreenState(QObject* parent = nullptr);
    explicit LoadBackendDataScreenState(const std::vector<std::string>& hidden, QObject* parent = nullptr);

    // All thirteen, in chip order.
    static const std::vector<LoadTabEntry>& entries();

    const std::vector<LoadTabEntry>& visibleTabs() const { return m_visible; }
    int selectedPosition() const { return m_selected; }
    // The selected tab; null when every tab is hidden.
    const LoadTabEntry* selectedTab() const;
    // A chip tap: false for the selected chip or one that is not there.
    bool select(int position);

signals:
    void selectedChanged(int position);

private:
    std::vector<LoadTabEntry> m_visible;
    int m_selected = 0;
};
