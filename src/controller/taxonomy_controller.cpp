#include "controller/taxonomy_controller.h"

#include "controller/master_data.h"
#include "database/stores.h"

QCoro::Task<std::vector<TaxonomyModel>> TaxonomyController::getTaxonomies() {
    if (Stores::useSqlServer()) {
        const std::string text = co_await m_mssql.getTaxonomies();
        co_return MasterData::fromText(text, &TaxonomyModel::fromJson);
    }
    const Rows rows = co_await m_sqlite.getTaxonomies();
    co_return MasterData::fromRows(rows, &TaxonomyModel::fromJson);
}

QCoro::Task<DownloadResult> TaxonomyController::getOnlineTaxonomies() {
    std::function<QCoro::Task<std::vector<TaxonomyModel>>()> fetch = [this] {
        return m_service.fetchTaxonomies();
    };
    std::function<QCoro::Task<Json>(TaxonomyModel)> add = [this](TaxonomyModel r) {
        return addTaxonomy(std::move(r));
    };
    return MasterData::download<TaxonomyModel>("taxonomies", std::move(fetch), std::move(add));
}

QCoro::Task<Json> TaxonomyController::addTaxonomy(TaxonomyModel taxonomy) {
    MasterData::emptyWhenAbsent(taxonomy.shortCode);
    MasterData::emptyWhenAbsent(taxonomy.description);
    MasterData::emptyWhenAbsent(taxonomy.slug);
    if (Stores::useSqlServer())
        co_return co_await m_mssql.insertTaxonomy(std::move(taxonomy));
    co_return co_await m_sqlite.insertTaxonomy(std::move(taxonomy));
}
