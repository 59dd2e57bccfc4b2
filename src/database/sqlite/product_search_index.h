#pragma once

#include <string>
#include <vector>

class SqliteConnection;

// Every product's name and SKU, folded as the search folds them (pos_fold),
// under the product's id, cut into trigrams (an FTS5 table), so that a typed
// text of three or more characters finds its few candidate products without
// reading the catalogue. It only narrows:
// the search's own condition still decides which candidates match, so the
// results are those of the plain statement. The table stands beside the
// schema's own, as the lookup indexes do, and is no table of the delete
// service: the product stores and the emptying of products keep it in step
// (no triggers, so the schema's tables stay as defined).
class ProductSearchIndex {
public:
    static constexpr const char* table = "product_folded_trigrams";
    // The table of earlier versions, which held the texts as written (FTS5's
    // own case folding differs from the search's beyond ASCII); dropped.
    static constexpr const char* formerTable = "product_name_sku_trigrams";

    // Makes the table when it is missing and fills it again from products
    // when their row counts differ. A file whose SQLite cannot make it is
    // left without it (a console line); the search then reads every row.
    static void prepare(SqliteConnection& c);
    // Whether the file holds the table.
    static bool present(SqliteConnection& c);
    // Made again and filled from products.
    static void rebuild(SqliteConnection& c);
    // The products' entries taken again from their products rows: gone with
    // a row, or its name and SKU as stored now. One statement for them all:
    // FTS5 writes out what it holds at the end of every statement, so a
    // statement per row would cost a catalogue download several times over.
    // Only where the table is present.
    static void refresh(SqliteConnection& c, const std::vector<long long>& productIds);
    // Emptied (products was emptied). Nothing without the table.
    static void clear(SqliteConnection& c);

    // Whether the text is long enough to narrow by: three characters or more.
    static bool narrows(const std::string& text);
    // The FTS5 query that finds the text as it stands, anywhere in a name or SKU.
    static std::string phrase(const std::string& text);

    // Candidates beyond which the search reads the catalogue instead. Each
    // candidate costs a product and a link looked up by key, about three
    // times what a row of the plain statement's scan costs: at 100,000
    // products 5,000 candidates take some 10-20 ms, the scan 60-100 ms,
    // and a text in nearly every product (a SKU's prefix) took twice the
    // scan. At 20,000 products the scan costs about what the cap does.
    static constexpr long long candidateCap = 5000;
    // Whether the FTS5 query finds fewer than `cap` entries; counted up to
    // the cap, so a text in every product is told in a few milliseconds.
    static bool fewerCandidates(SqliteConnection& c, const std::string& phrase, long long cap);
};
