#include "controller/payment_method_controller.h"

#include "controller/master_data.h"
#include "database/stores.h"

QCoro::Task<std::vector<PaymentMethod>>
PaymentMethodController::getPaymentMethods(std::optional<long long> businessLocationId) {
    if (Stores::useSqlServer()) {
        const std::string text = co_await m_mssql.getPaymentMethods(businessLocationId);
        co_return MasterData::fromText(text, &PaymentMethod::fromJson);
    }
    const Rows rows = co_await m_sqlite.getPaymentMethods(businessLocationId);
    co_return MasterData::fromRows(rows, &PaymentMethod::fromJson);
}

QCoro::Task<DownloadResult> PaymentMethodController::getOnlinePaymentMethods() {
    std::function<QCoro::Task<std::vector<PaymentMethod>>()> fetch = [this] {
        return m_service.fetchPaymentMethods();
    };
    std::function<QCoro::Task<Json>(PaymentMethod)> add = [this](PaymentMethod r) {
        return addPaymentMethod(std::move(r));
    };
    return MasterData::download<PaymentMethod>("payment methods", std::move(fetch), std::move(add));
}

QCoro::Task<Json> PaymentMethodController::addPaymentMethod(PaymentMethod method) {
    if (Stores::useSqlServer())
        co_return co_await m_mssql.insertPaymentMethod(std::move(method));
    co_return co_await m_sqlite.insertPaymentMethod(std::move(method));
}
