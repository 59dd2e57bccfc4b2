// Serves the fake back office's demo data set on 127.0.0.1 so the program can
// be tried by hand without a real back office. Not part of the product.
//
//   fake-backoffice [--port 8000] [--products N]
//
// --products N serves N synthetic products of about 1 KB each in place of
// the demo products (load tests, the download benchmark); --port 0 takes a
// free port, which the first line names.
#include "fake_back_office.h"
#include "large_catalogue.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstring>
#include <string>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    quint16 port = 8000;
    int products = -1;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--port") == 0 && i + 1 < argc) {
            port = static_cast<quint16>(std::stoi(argv[++i]));
        } else if (std::strcmp(argv[i], "--products") == 0 && i + 1 < argc) {
            products = std::stoi(argv[++i]);
        } else {
            std::fprintf(stderr, "usage: fake-backoffice [--port N] [--products N]\n");
            return 2;
        }
    }
    FakeBackOffice fake;
    if (products >= 0)
        fake.data()["products"] = LargeCatalogue::products(products);
    if (!fake.listen(port)) {
        std::fprintf(stderr, "fake-backoffice: cannot listen on 127.0.0.1:%u\n", port);
        return 1;
    }
    std::printf("Fake back office at %s\n", fake.baseUrl().c_str());
    std::printf("  API credentials: URL %s  client id %s  client secret %s\n", fake.baseUrl().c_str(),
                FakeBackOffice::demoClientId, FakeBackOffice::demoClientSecret);
    std::printf("  Login: user %s  password %s\n", FakeBackOffice::demoUsername,
                FakeBackOffice::demoPassword);
    std::fflush(stdout);
    QObject::connect(&fake, &FakeBackOffice::requestRecorded, [&fake] {
        const RecordedRequest& r = fake.requests().back();
        // A sale's post also names its key and invoice, so a run can count
        // the sales that reached the back office twice, and what it sold
        // (variation x quantity, in order) with its discount, so a run can
        // count what the till rang up.
        std::string sale;
        if (r.target.find("/connector/api/sell") != std::string::npos) {
            const Json body = Json::parse(r.body, nullptr, false);
            const Json sells = body.is_object() && body.contains("sells") && body["sells"].is_object()
                                   ? body["sells"]
                                   : Json::object();
            const Json invoice = sells.value("invoice_no", Json());
            sale = " key=" + r.header("Idempotency-Key").value_or("-") + " invoice=" +
                   (invoice.is_string() ? invoice.get<std::string>() : std::string("-"));
            std::string lines;
            for (const Json& line : sells.value("products", Json::array()))
                if (line.is_object())
                    lines += (lines.empty() ? "" : ",") + line.value("variation_id", Json()).dump() + "x" +
                             line.value("quantity", Json()).dump();
            sale += " lines=" + (lines.empty() ? std::string("-") : lines) +
                    " discount=" + sells.value("discount_amount", Json()).dump();
        }
        std::printf("%s %s%s\n", r.method.c_str(), r.target.c_str(), sale.c_str());
        std::fflush(stdout);
    });
    return app.exec();
}
