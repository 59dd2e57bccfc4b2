// The demo behaviour of the fake back office: just enough of the real
// server's rules for the program to be tried by hand and for tests that do
// not script a path.
#include "fake_back_office.h"

#include <QDateTime>

#include <algorithm>
#include <cctype>

namespace {

// Gives the number that ends a path, and only when nothing but digits follows the prefix. With the
// prefix "/connector/api/sell/", the path "/connector/api/sell/12" yields 12, while
// ".../sell/12/x" and ".../sell/-1" yield nothing, so the caller goes on to its next route.
std::optional<long long> idAfter(const std::string& path, const std::string& prefix) {
    // A path equal to the prefix is turned away here as well. all_of is true for an empty range,
    // so without this stoll would be handed empty text and throw.
    if (path.size() <= prefix.size() || path.compare(0, prefix.size(), prefix) != 0)
        return std::nullopt;
    const std::string rest = path.substr(prefix.size());
    if (!std::all_of(rest.begin(), rest.end(), [](unsigned char c) { return std::isdigit(c); }))
        return std::nullopt;
    return std::stoll(rest);
}

// The first item with the name wins. A parameter that is present but empty returns the empty text,
// not the fallback.
std::string queryValue(const RecordedRequest& r, const std::string& name, const std::string& fallback = {}) {
    for (const auto& [n, v] : r.queryItems())
        if (n == name)
            return v;
    return fallback;
}

// A missing parameter takes the fallback through its text form, and text that stoll rejects, such
// as the empty value in "page=", reaches the same number through the catch.
long long queryInt(const RecordedRequest& r, const std::string& name, long long fallback) {
    try {
        return std::stoll(queryValue(r, name, std::to_string(fallback)));
    } catch (...) {
        return fallback;
    }
}

// Local time in fixed-width fields, largest unit first, so comparing two of these texts also
// orders them in time. registerDetails and currentRegister depend on that.
std::string nowText() {
    return QDateTime::currentDateTime().toString("yyyy-MM-dd HH:mm:ss").toStdString();
}

// Callers skip this test when the needle is empty: an empty needle is found at the start of the
// text, which for an empty haystack is also its end and so counts as no match.
bool containsNoCase(const std::string& haystack, const std::string& needle) {
    auto it = std::search(haystack.begin(), haystack.end(), needle.begin(), needle.end(), [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
    });
    return it != haystack.end();
}

// Takes money either as a JSON number or as text, so 12.5 and "12.50" both give 12.5. Null, other
// types and text that does not start with a number count as 0, which lets callers sum fields
// without checking them.
double amount(const Json& v) {
    if (v.is_number())
        return v.get<double>();
    if (v.is_string()) {
        try {
            return std::stod(v.get<std::string>());
        } catch (...) {
        }
    }
    return 0;
}

// Amounts are stored and sent as text with four decimals: 12.5 becomes "12.5000". amount() reads
// the same form back.
std::string money(double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.4f", v);
    return buf;
}

// Cuts one page out of a list and adds the counters a client needs to ask for the rest. With 25
// records, page 3 of 10 takes indexes 20 to 24 and reports last_page 3.
Json page(const Json& all, long long pageNo, long long perPage) {
    Json data = Json::array();
    const long long total = static_cast<long long>(all.size());
    // Zero or a negative size asks for everything on one page. The size then becomes the record
    // count, but at least 1, so that the division below also works for an empty list.
    if (perPage <= 0) {
        data = all;
        perPage = std::max<long long>(total, 1);
        pageNo = 1;
    } else {
        // A page number below 1 starts at negative indexes, which the inner test drops. A page
        // past the end starts at or beyond total, so the loop does not run and data stays empty.
        for (long long i = (pageNo - 1) * perPage; i < std::min(total, pageNo * perPage); ++i)
            if (i >= 0)
                data.push_back(all[static_cast<size_t>(i)]);
    }
    // Division rounded up: 21 records at 10 a page give (21 + 9) / 10 = 3. An empty list still
    // reports one page.
    const long long last = std::max<long long>(1, (total + perPage - 1) / perPage);
    return Json{
        {"data", data},
        {"meta", {{"current_page", pageNo}, {"last_page", last}, {"per_page", perPage}, {"total", total}}}};
}

// The same page written straight to text from the chosen records: a
// benchmark's catalogue of 20 MB is not copied into new trees first (copying
// it made the fake, not the client, most of the download's time).
FakeReply pageReply(const std::vector<const Json*>& all, long long pageNo, long long perPage) {
    // The pointers lead into the caller's records, which must stay in place and unchanged until
    // the text has been built.
    const long long total = static_cast<long long>(all.size());
    long long from = 0;
    long long to = total;
    if (perPage <= 0) {
        perPage = std::max<long long>(total, 1);
        pageNo = 1;
    } else {
        // Both ends are clamped, so the loop below needs no index test. Page 4 of 25 records at 10
        // a page gives from 30 and to 25, hence no records but a correct total.
        from = std::max<long long>(0, (pageNo - 1) * perPage);
        to = std::min(total, pageNo * perPage);
    }
    const long long last = std::max<long long>(1, (total + perPage - 1) / perPage);
    FakeReply reply;
    reply.body = "{\"data\":[";
    for (long long i = from; i < to; ++i) {
        // The comma goes before each record except the first, which keeps the array valid JSON for
        // zero, one or more records.
        if (i > from)
            reply.body += ',';
        reply.body += all[static_cast<size_t>(i)]->dump();
    }
    reply.body += "],\"meta\":";
    reply.body +=
        Json{{"current_page", pageNo}, {"last_page", last}, {"per_page", perPage}, {"total", total}}.dump();
    reply.body += '}';
    return reply;
}

FakeReply notFound(const std::string& what) {
    return FakeReply::json(404, {{"success", 0}, {"msg", what + " not found"}});
}

// Deletes a product of the demo data; the stored copies are the client's.
FakeReply deleteProduct(Json& all, long long id) {
    for (auto it = all.begin(); it != all.end(); ++it)
        if ((*it)["id"] == id) {
            // erase invalidates the iterator, so the function must return here and not continue
            // the loop.
            all.erase(it);
            return FakeReply::json(200, {{"success", 1}, {"msg", "Product deleted successfully"}});
        }
    return notFound("Product");
}

} // namespace

// Routes one request by exact method and path; the first branch that fits answers. The token
// request comes first because it is the one call made without a bearer token. A known path with a
// method that no branch takes falls through to the 404 at the end. Some routes live under api and
// others under pub, and the two prefixes are not interchangeable.
FakeReply FakeBackOffice::demoAnswer(const RecordedRequest& r) {
    const std::string& m = r.method;
    const std::string& p = r.path;
    if (m == "POST" && p == "/oauth/token")
        return token(r);

    // Every other path wants the bearer token of a demo user.
    const std::string auth = r.header("Authorization").value_or("");
    Json* user = nullptr;
    for (auto& u : m_data["users"])
        if (auth == "Bearer " + u.value("token", std::string()))
            user = &u;
    if (!user)
        return FakeReply::json(401, {{"message", "Unauthenticated."}});
    // Set on each authorised request before routing, because loggedInUser finds its user through
    // this field and is not passed the request.
    m_data["current_user"] = (*user)["id"];

    const std::string api = "/connector/api/";
    const std::string pub = "/public/connector/api/";
    if (m == "GET" && p == pub + "user/loggedin")
        return loggedInUser();
    if (m == "POST" && p == api + "sell")
        return createSell(r, std::nullopt);
    // The id is parsed once for both methods; a plain ".../sell" yields no id and does not enter
    // here.
    if (auto id = idAfter(p, api + "sell/")) {
        if (m == "PUT")
            return createSell(r, id);
        if (m == "DELETE")
            return deleteSell(*id);
    }
    if (m == "POST" && p == pub + "update-shipping-status")
        return shippingStatus(r);
    if (m == "GET" && p == pub + "product")
        return products(r, std::nullopt);
    if (auto id = idAfter(p, pub + "product/")) {
        if (m == "GET")
            return products(r, id);
        if (m == "PUT")
            return saveProduct(r, id);
        if (m == "DELETE")
            return deleteProduct(m_data["products"], *id);
    }
    if (m == "POST" && p == pub + "product")
        return saveProduct(r, std::nullopt);
    if (m == "GET" && p == api + "register-report")
        return registerReport(r);
    if (m == "POST" && p == api + "cash-register")
        return openRegister(r);
    if (m == "GET" && p == api + "current-register")
        return currentRegister(r);
    if (m == "POST" && p == api + "close-register")
        return closeRegister(r);
    if (m == "POST" && p == api + "cash-drawer") {
        Json entry = r.json();
        // One counter numbers new records of every kind, so a sell and a contact created in the
        // same run do not share an id. It is raised before use, and the reply can therefore read
        // it again as the id just given.
        entry["id"] = ++m_nextId;
        m_data["cash_drawer"].push_back(entry);
        return FakeReply::json(201, {{"success", 1}, {"msg", "Cash drawer opening saved"}, {"id", m_nextId}});
    }
    if (m == "GET" && p == pub + "contactapi")
        return contacts(r);
    if (m == "POST" && p == pub + "contactapi")
        return saveContact(r, std::nullopt);
    if (auto id = idAfter(p, pub + "contactapi/"); id && m == "PUT")
        return saveContact(r, id);
    if (m == "POST" && p == pub + "contactapi-payment") {
        const Json body = r.json();
        // Ids are compared as JSON values, so a contact_id sent as the text "5" does not match a
        // stored number 5.
        for (auto& c : m_data["contacts"])
            if (c["id"] == body.value("contact_id", Json())) {
                // A payment to a supplier lowers what the shop owes; with any other type it lowers
                // what the contact owes.
                const char* key =
                    body.value("type", std::string()) == "supplier" ? "purchase_due" : "sell_due";
                // A due of "100.0000" less a payment of 30 is stored as "70.0000". A missing due
                // counts as 0, and the result may go below zero when more is paid than was due.
                c[key] = money(amount(c.value(key, Json(0))) - amount(body.value("amount", Json(0))));
                return FakeReply::json(201, {{"success", 1}, {"msg", "Payment added"}, {"data", body}});
            }
        return notFound("Contact");
    }
    // Pairs the last part of the path with the key in m_data, since the two differ: "table" is
    // served from "tables". A further plain list needs only a row here and its data under that
    // key.
    static const std::vector<std::pair<std::string, const char*>> lists = {
        {"brand", "brands"},
        {"business-location", "business_locations"},
        {"table", "tables"},
        {"taxonomy", "taxonomies"},
        {"types-of-service", "types_of_service"},
        {"unit", "units"},
        {"warranties", "warranties"},
        {"expense", "expenses"}};
    if (m == "GET") {
        for (const auto& [path, key] : lists)
            if (p == api + path)
                return listOf(key);
        // The next two answers are not built by listOf because their lists sit elsewhere: the
        // first under its own name at the top level, the second one level deeper inside data.
        if (p == api + "expense-categories")
            return FakeReply::json(200, {{"expense_categories", m_data["expense_categories"]}});
        if (p == api + "waiter")
            return FakeReply::json(200, {{"data", {{"waiters", m_data["waiters"]}}}});
        if (p == api + "purchase")
            return purchases(r);
        if (auto id = idAfter(p, api + "opening-stock-add/"))
            return openingStock(*id);
    }
    if (m == "POST" && p == api + "expense")
        return saveExpense(r, std::nullopt, false);
    // The last argument chooses between changing and removing the expense, so both methods share
    // one search by id.
    if (auto id = idAfter(p, api + "expense/")) {
        if (m == "PUT")
            return saveExpense(r, id, false);
        if (m == "DELETE")
            return saveExpense(r, id, true);
    }
    if (m == "POST" && p == api + "purchase")
        return savePurchase(r);
    if (m == "POST" && p == api + "opening-stock-save") {
        // The whole body is kept as sent, under a key apart from the "opening_stock" that
        // openingStock answers from.
        m_data["opening_stock_saved"].push_back(r.json());
        return FakeReply::json(200, {{"success", 1}, {"msg", "Opening stock added successfully"}});
    }
    return FakeReply::json(404, {{"message", "Not Found"}});
}

// Checks the grant type, then the client, then the user, and the first failure decides the error.
// Fields are collected in a map, so a repeated field keeps its last value and a missing one reads
// as empty text.
FakeReply FakeBackOffice::token(const RecordedRequest& r) {
    std::map<std::string, std::string> form;
    for (const auto& [n, v] : r.formFields())
        form[n] = v;
    if (form["grant_type"] != "password")
        return FakeReply::json(400, {{"error", "unsupported_grant_type"}});
    if (form["client_id"] != demoClientId || form["client_secret"] != demoClientSecret)
        return FakeReply::json(401,
                               {{"error", "invalid_client"}, {"message", "Client authentication failed"}});
    for (const auto& u : m_data["users"])
        if (u["username"] == form["username"] && u["password"] == form["password"])
            return FakeReply::json(200, {{"token_type", "Bearer"},
                                         {"expires_in", 31536000},
                                         {"access_token", u["token"]},
                                         {"refresh_token", "demo-refresh-token"}});
    return FakeReply::json(401,
                           {{"error", "invalid_grant"}, {"message", "The user credentials were incorrect."}});
}

// Depends on demoAnswer having set current_user for this same request.
FakeReply FakeBackOffice::loggedInUser() {
    for (const auto& u : m_data["users"])
        if (u["id"] == m_data["current_user"]) {
            Json data = {{"id", u["id"]},      {"first_name", u["first_name"]},
                         {"surname", nullptr}, {"username", u["username"]},
                         {"business_id", 1},   {"roles", u["roles"]}};
            return FakeReply::json(200, {{"data", data}});
        }
    return FakeReply::json(401, {{"message", "Unauthenticated."}});
}

// Lets a client repeat a request without storing the sell twice. When the Idempotency-Key is
// already known, the earlier reply is returned and storeSell does not run. The lookup uses the key
// alone, so a new sell or a changed one needs a key of its own.
FakeReply FakeBackOffice::createSell(const RecordedRequest& r, std::optional<long long> id) {
    const std::optional<std::string> key = r.header("Idempotency-Key");
    if (key) {
        const auto seen = m_idempotent.find(*key);
        if (seen != m_idempotent.end())
            return seen->second;
    }
    FakeReply reply = storeSell(r, id);
    // Only successes are remembered. After a 422 or 404 the client can correct the request and
    // send it again under the same key.
    if (key && reply.status >= 200 && reply.status < 300)
        m_idempotent[*key] = reply;
    return reply;
}

FakeReply FakeBackOffice::storeSell(const RecordedRequest& r, std::optional<long long> id) {
    // With exceptions switched off, bad JSON gives a discarded value instead of a throw, and so
    // ends in the same 422 as a body without a sells object.
    const Json body = Json::parse(r.body, nullptr, false);
    if (body.is_discarded() || !body.contains("sells") || !body["sells"].is_object())
        return FakeReply::json(422, {{"success", 0}, {"msg", "The sells field is required."}});
    Json& sells = m_data["sells"];
    if (id) {
        // Sells are held in an object keyed by the id as text, unlike products and contacts, which
        // are arrays searched by their id field.
        const std::string key = std::to_string(*id);
        if (!sells.contains(key))
            return notFound("Sell");
        // An update replaces the whole record; fields left out of the request are gone afterwards.
        Json stored = body["sells"];
        // The first creation time survives the update, because registerDetails uses it to decide
        // whether a sale belongs to a register. A new time could move an old sale into the takings
        // of a register opened later.
        stored["created_at"] = sells[key].value("created_at", nowText());
        sells[key] = stored;
        return FakeReply::json(200, {{"success", 1}, {"msg", "Sell updated successfully"}, {"id", *id}});
    }
    const long long newId = ++m_nextId;
    Json stored = body["sells"];
    // Overwrites any created_at in the request, so sales and register opening times come from the
    // same clock.
    stored["created_at"] = nowText();
    sells[std::to_string(newId)] = stored;
    return FakeReply::json(200, {{"success", 1},
                                 {"msg", "Sell added successfully"},
                                 {"id", newId},
                                 {"invoice_no", stored.value("invoice_no", Json())}});
}

FakeReply FakeBackOffice::deleteSell(long long id) {
    Json& sells = m_data["sells"];
    if (!sells.contains(std::to_string(id)))
        return notFound("Sell");
    sells.erase(std::to_string(id));
    return FakeReply::json(200, {{"success", 1}, {"msg", "Sell deleted successfully"}});
}

FakeReply FakeBackOffice::shippingStatus(const RecordedRequest& r) {
    const Json body = r.json();
    const std::string id = body.value("id", std::string());
    Json& sells = m_data["sells"];
    // An unknown sell is answered with status 200 and success 0, so a client has to read the body
    // to notice the failure.
    if (!sells.contains(id))
        return FakeReply::json(200, {{"success", 0}, {"msg", "Sell not found"}});
    // Each field is written only when it was sent; a request with just a waiter leaves the
    // shipping status as it was.
    if (body.contains("shipping_status"))
        sells[id]["shipping_status"] = body["shipping_status"];
    if (body.contains("res_waiter_id"))
        sells[id]["res_waiter_id"] = body["res_waiter_id"];
    return FakeReply::json(200, {{"success", 1}, {"msg", "Status updated successfully"}});
}

// A single product comes back as a list of one without page counters; the search comes back as a
// page with them.
FakeReply FakeBackOffice::products(const RecordedRequest& r, std::optional<long long> id) {
    const Json& all = m_data["products"];
    if (id) {
        for (const auto& product : all)
            if (product["id"] == *id)
                return FakeReply::json(200, {{"data", Json::array({product})}});
        return FakeReply::json(404, {{"message", "Product not found"}});
    }
    const std::string name = queryValue(r, "name");
    const std::string sku = queryValue(r, "sku");
    const std::string variableType = queryValue(r, "variable_type");
    // Holds pointers into m_data rather than copies. They stay valid because nothing changes the
    // products before pageReply has written them out.
    std::vector<const Json*> matching;
    for (const auto& product : all) {
        // A record must pass every filter that was given, and an empty filter lets all through.
        // Name and SKU match on any part of the text regardless of case, while the type must be
        // equal.
        if (!name.empty() && !containsNoCase(product.value("name", std::string()), name))
            continue;
        if (!sku.empty() && !containsNoCase(product.value("sku", std::string()), sku))
            continue;
        if (!variableType.empty() && product.value("type", std::string()) != variableType)
            continue;
        matching.push_back(&product);
    }
    // Without parameters this is page 1 with 10 records; per_page=-1 returns the whole selection.
    return pageReply(matching, queryInt(r, "page", 1), queryInt(r, "per_page", 10));
}

// With an id, changes the stored name and answers with the prices sent; without one, adds a
// product. A body that is not a JSON object is treated as an empty one, so the defaults below
// apply.
FakeReply FakeBackOffice::saveProduct(const RecordedRequest& r, std::optional<long long> id) {
    const Json body = Json::parse(r.body, nullptr, false);
    const Json fields = body.is_object() ? body : Json::object();
    Json& all = m_data["products"];
    if (id) {
        for (auto& product : all)
            if (product["id"] == *id) {
                if (fields.contains("name"))
                    product["name"] = fields["name"];
                // These prices go into the reply only. The stored product keeps its own, so a
                // later GET does not show the values echoed here.
                Json price = {{"default_purchase_price", fields.value("single_dpp", Json("0.00"))},
                              {"profit_percent", fields.value("profit_percent", Json("0.00"))},
                              {"default_sell_price", fields.value("single_dsp", Json("0.00"))}};
                Json data = {{"id", *id},
                             {"name", product["name"]},
                             {"sku", product["sku"]},
                             {"product_variations", Json::array({{{"variations", Json::array({price})}}})}};
                return FakeReply::json(200, {{"data", Json::array({data})}});
            }
        return FakeReply::json(404, {{"message", "Product not found"}});
    }
    const long long newId = ++m_nextId;
    // A new product starts as a copy of the first one, which gives it the same fields as the rest
    // of the list. If there are no products it starts empty, and the loops over variations then
    // find nothing.
    Json product = all.empty() ? Json::object() : all[0];
    product["id"] = newId;
    product["name"] = fields.value("name", Json("New product"));
    product["sku"] = fields.value("sku", Json("P" + std::to_string(newId)));
    // The copied variations still carry the first product's ids and must be pointed at the new
    // one. Product 120 gets variation id 1200, product_id 120 and its own SKU.
    for (auto& group : product["product_variations"])
        for (auto& v : group["variations"]) {
            v["id"] = newId * 10;
            v["product_id"] = newId;
            v["sub_sku"] = product["sku"];
        }
    all.push_back(product);
    return FakeReply::json(201,
                           {{"success", 1}, {"msg", "Product added successfully"}, {"product_id", newId}});
}

// Works out the takings of one register from the stored sells each time it is asked, so nothing
// has to be kept up to date when a sell is added, changed or deleted. reg must hold open_time and
// initial_amount: they are read through a const reference, which cannot add a missing key.
Json FakeBackOffice::registerDetails(const Json& reg) const {
    // Takings by method of the sales posted while the register is open.
    std::map<std::string, double> byMethod;
    double total = 0;
    const std::string since = reg.value("open_time", std::string());
    for (const auto& [key, sell] : m_data["sells"].items()) {
        // Compares the texts of nowText. A sale made in the same second as the opening counts, and
        // one without a creation time sorts before any opening time and is skipped.
        if (sell.value("created_at", std::string()) < since)
            continue;
        // Two sums are kept apart: total adds what the sales came to, byMethod what was paid. A
        // sale of 50 with 30 in cash and 10 by card adds 50 to total_sales but 40 to total_sale.
        total += amount(sell.value("final_total", Json(0)));
        for (const auto& pay : sell.value("payments", Json::array()))
            byMethod[pay.value("method", std::string())] += amount(pay.value("amount", Json(0)));
    }
    // Looking up a method without payments adds it to byMethod as 0, so its field reads "0.0000"
    // and the later sum is unaffected.
    Json details = {{"open_time", reg["open_time"]},
                    {"closed_at", reg.value("closed_at", Json())},
                    {"location_name", "Main Shop"},
                    {"user_name", reg.value("user_name", Json("Demo"))},
                    {"initial_amount", reg["initial_amount"]},
                    {"total_cash", money(byMethod["cash"])},
                    {"total_cash_refund", money(0)},
                    {"total_refund", money(0)},
                    {"credit_received", money(0)},
                    {"supplier_payment", money(0)},
                    {"total_card", money(byMethod["card"])},
                    {"total_card_refund", money(0)}};
    for (int i = 1; i <= 7; ++i)
        details["total_custom_pay_" + std::to_string(i)] = money(byMethod["custom_pay_" + std::to_string(i)]);
    double paid = 0;
    for (const auto& [method, sum] : byMethod)
        paid += sum;
    details["total_sale"] = money(paid);
    details["current_register_credit_received"] = money(0);
    // Only cash changes what is in the drawer: 100 at opening and 30 of cash sales give
    // "130.0000", whatever was paid by card.
    details["cash_in_hand"] = money(amount(reg["initial_amount"]) + byMethod["cash"]);
    details["total_expense"] = money(0);
    details["total_cash_expense"] = money(0);
    Json transaction = {{"total_sales", money(total)}};
    Json products = Json::array();
    return Json{{"register_details", details},
                {"payment_types", m_data["payment_types"]},
                {"details",
                 {{"transaction_details", transaction},
                  {"product_details", products},
                  {"product_details_by_brand", Json::array()},
                  {"types_of_service_details", Json::array()}}}};
}

// A register counts as open while closed_at is null or absent; the other register methods use the
// same test. The location is not considered here.
bool FakeBackOffice::registerOpen() const {
    for (const auto& reg : m_data["registers"])
        if (reg.value("closed_at", Json()).is_null())
            return true;
    return false;
}

FakeReply FakeBackOffice::registerReport(const RecordedRequest& r) {
    const long long location = queryInt(r, "location_id", 0);
    // Any status other than "open", including none, asks for the closed registers.
    const bool open = queryValue(r, "status") == "open";
    Json list = Json::array();
    for (const auto& reg : m_data["registers"]) {
        if (reg["location_id"] != location || reg.value("closed_at", Json()).is_null() != open)
            continue;
        list.push_back({{"id", reg["id"]},
                        {"location_id", reg["location_id"]},
                        {"status", open ? "open" : "close"},
                        {"open_date", reg["open_time"]},
                        {"closed_date", reg.value("closed_at", Json())},
                        {"cash_returned_to_cash_box", reg.value("cash_returned_to_cash_box", Json())}});
    }
    return FakeReply::json(200, list);
}

FakeReply FakeBackOffice::openRegister(const RecordedRequest& r) {
    const Json body = r.json();
    // Keeps the rule of one open register per location, which currentRegister and closeRegister
    // rely on when they take the first open one they find.
    for (const auto& reg : m_data["registers"])
        if (reg["location_id"] == body["location_id"] && reg.value("closed_at", Json()).is_null())
            return FakeReply::json(422, {{"success", 0}, {"msg", "A register is already open"}});
    // closed_at starts as null, the mark of an open register, and the opening amount is brought to
    // the four-decimal form, so both 100 and "100" are stored as "100.0000".
    Json reg = {{"id", ++m_nextId},
                {"location_id", body["location_id"]},
                {"user_name", "Demo"},
                {"open_time", nowText()},
                {"closed_at", nullptr},
                {"initial_amount", money(amount(body["initial_amount"]))},
                {"cash_returned_to_cash_box", nullptr}};
    m_data["registers"].push_back(reg);
    return FakeReply::json(201, {{"success", 1}, {"msg", "Cash register opened"}, {"data", reg}});
}

FakeReply FakeBackOffice::currentRegister(const RecordedRequest& r) {
    const long long location = queryInt(r, "location_id", 0);
    const bool past = queryValue(r, "getPastRegister") == "true";
    // The same form as the first ten characters of open_time, so comparing the texts compares the
    // days.
    const std::string today = QDate::currentDate().toString("yyyy-MM-dd").toStdString();
    for (const auto& reg : m_data["registers"]) {
        if (reg["location_id"] != location || !reg.value("closed_at", Json()).is_null())
            continue;
        // A past register is one still open from an earlier day.
        if (past && reg["open_time"].get<std::string>().substr(0, 10) >= today)
            continue;
        // The register's details are merged into the top level of the answer, next to
        // runningOrder.
        Json answer = {{"runningOrder", false}};
        const Json parts = registerDetails(reg); // items() must not outlive the document
        for (const auto& [k, v] : parts.items())
            answer[k] = v;
        return FakeReply::json(200, answer);
    }
    // Having no register to show is a normal answer with status 200; the client recognises it by
    // the null register_details.
    return FakeReply::json(200, {{"runningOrder", nullptr}, {"register_details", nullptr}});
}

FakeReply FakeBackOffice::closeRegister(const RecordedRequest& r) {
    const Json body = r.json();
    for (auto& reg : m_data["registers"])
        if (reg["location_id"] == body["location_id"] && reg.value("closed_at", Json()).is_null()) {
            // Setting this is what closes the register. From here on it is listed as closed, and
            // its location can open a new one.
            reg["closed_at"] = nowText();
            reg["cash_returned_to_cash_box"] = money(amount(body.value("balance_retained", Json(0))));
            return FakeReply::json(200, {{"success", 1}, {"msg", "Cash register closed successfully"}});
        }
    return FakeReply::json(422, {{"success", 0}, {"error", "No open register at this location"}});
}

FakeReply FakeBackOffice::contacts(const RecordedRequest& r) {
    const std::string name = queryValue(r, "name");
    const std::string type = queryValue(r, "type");
    Json matching = Json::array();
    for (const auto& c : m_data["contacts"]) {
        // The name parameter also searches the mobile number, so a contact is dropped only when
        // neither contains the text.
        if (!name.empty() && !containsNoCase(c.value("name", std::string()), name) &&
            !containsNoCase(c.value("mobile", std::string()), name))
            continue;
        if (!type.empty() && c.value("type", std::string()) != type)
            continue;
        matching.push_back(c);
    }
    return FakeReply::json(200, page(matching, queryInt(r, "page", 1), queryInt(r, "per_page", 10)));
}

// An update copies the sent fields over the stored contact and leaves the others alone. The
// display name is put together only on creation, so an update changes it only by sending name
// itself.
FakeReply FakeBackOffice::saveContact(const RecordedRequest& r, std::optional<long long> id) {
    const Json body = r.json();
    Json& all = m_data["contacts"];
    if (id) {
        for (auto& c : all)
            if (c["id"] == *id) {
                for (const auto& [k, v] : body.items())
                    if (k != "id")
                        c[k] = v;
                return FakeReply::json(200, {{"data", c}});
            }
        return notFound("Contact");
    }
    // Starts from the body and then sets the server's own fields, so those win over anything sent
    // under the same names.
    Json c = body;
    c["id"] = ++m_nextId;
    c["business_id"] = 1;
    const std::string first = body.value("first_name", std::string());
    const std::string last = body.value("last_name", std::string());
    c["name"] = last.empty() ? first : first + " " + last;
    // The counter was raised just above, so contact 120 gets "CO120".
    c["contact_id"] = "CO" + std::to_string(m_nextId);
    c["created_by"] = 1;
    c["balance"] = "0.0000";
    c["created_at"] = nowText();
    all.push_back(c);
    return FakeReply::json(201, {{"data", c}});
}

FakeReply FakeBackOffice::listOf(const char* key) {
    return FakeReply::json(200, {{"data", m_data[key]}});
}

// Without an id this adds an expense and remove is not looked at. With one, it removes the record
// or copies the sent fields over it.
FakeReply FakeBackOffice::saveExpense(const RecordedRequest& r, std::optional<long long> id, bool remove) {
    Json& all = m_data["expenses"];
    if (id) {
        for (auto it = all.begin(); it != all.end(); ++it)
            if ((*it)["id"] == *id) {
                if (remove) {
                    all.erase(it);
                    return FakeReply::json(200, {{"success", 1}, {"msg", "Expense deleted"}});
                }
                const Json changes = r.json(); // items() must not outlive the document
                for (const auto& [k, v] : changes.items())
                    (*it)[k] = v;
                return FakeReply::json(200, {{"data", *it}});
            }
        return notFound("Expense");
    }
    Json e = r.json();
    e["id"] = ++m_nextId;
    e["business_id"] = 1;
    e["payment_status"] = "paid";
    all.push_back(e);
    return FakeReply::json(201, {{"data", e}});
}

FakeReply FakeBackOffice::purchases(const RecordedRequest& r) {
    return FakeReply::json(200,
                           page(m_data["purchases"], queryInt(r, "page", 1), queryInt(r, "per_page", 10)));
}

FakeReply FakeBackOffice::savePurchase(const RecordedRequest& r) {
    const Json body = r.json();
    // The values in braces are evaluated in order, so the id is raised before the default
    // reference reads it: purchase 120 becomes "PO120". Nothing has been paid yet, so the whole
    // final_total is also the supplier's due.
    Json p = {{"id", ++m_nextId},
              {"transaction_date", nowText()},
              {"ref_no", body.value("ref_no", Json("PO" + std::to_string(m_nextId)))},
              {"name", "Doha Supplies"},
              {"status", body.value("status", Json("received"))},
              {"payment_status", "due"},
              {"final_total", body.value("final_total", Json("0"))},
              {"location_name", "Main Shop"},
              {"amount_paid", "0.0000"},
              {"amount_return", "0.0000"},
              {"added_by", "Demo"},
              {"supplier_due", body.value("final_total", Json("0"))}};
    m_data["purchases"].push_back(p);
    return FakeReply::json(200, {{"data", p}});
}

// A product without opening stock gets an empty object with status 200, not a 404.
FakeReply FakeBackOffice::openingStock(long long productId) {
    const Json& stock = m_data["opening_stock"];
    const std::string key = std::to_string(productId);
    Json purchases = stock.contains(key) ? stock[key] : Json::object();
    return FakeReply::json(200, {{"data", {{"purchases", purchases}}}});
}
