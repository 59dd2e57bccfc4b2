#pragma once

#include "model/brand_model.h"

#include <QCoro/QCoroTask>

#include <vector>

// The brands of the back office, in the server's order.
class BrandService {
public:
    QCoro::Task<std::vector<BrandModel>> fetchBrands();
};
