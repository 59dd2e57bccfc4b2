#pragma once

#include "model/payment_method_model.h"
#include "model/product_model.h"
#include "model/variation_model.h"
#include "model/warranty_model.h"

#include <QCoro/QCoroTask>

#include <vector>

// What a checkout looks up to build a sale: the location's payment methods
// and, per cart line, its variation, product and warranty.
class CheckoutCatalogue {
public:
    virtual ~CheckoutCatalogue() = default;
    virtual QCoro::Task<std::vector<PaymentMethod>> paymentMethods(long long locationId) = 0;
    virtual QCoro::Task<std::vector<VariationModel>> variations(long long variationId) = 0;
    // Active, for sale and at the selected location.
    virtual QCoro::Task<std::vector<ProductModel>> products(long long productId) = 0;
    virtual QCoro::Task<std::vector<WarrantyModel>> warranties(long long warrantyId) = 0;

    // Through the data controllers on the chosen store; one for the process.
    static CheckoutCatalogue& stores();
};
