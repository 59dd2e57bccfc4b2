#pragma once

#include "model/variation_model.h"

#include <QDialog>

#include <functional>
#include <string>
#include <vector>

// The choice among a variable product's variations, grouped by template
// name; a tap hands the variation id (as text) on and closes the popup.
class VariationPopup : public QDialog {
    Q_OBJECT
public:
    VariationPopup(const std::vector<VariationModel>& variations,
                   std::function<void(const std::string&)> chosen, QWidget* parent = nullptr);
};
