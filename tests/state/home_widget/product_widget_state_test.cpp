/*
 * Tests the product grid and the picture cache behind it. The grid tests hand products to
 * ProductWidgetState, let the fake reads answer, and then check the cards, the popup signal and
 * the variation ids that the grid passes to its add callback, collected in m_added. The cache
 * tests run PictureCache against a local FakeBackOffice and compare the returned path, the files
 * in a temporary folder and the requests the server received. Asynchronous calls are finished with
 * runTask or by draining the fake before their results are checked.
 */
#include "state/home_widget/product_widget_state.h"

#include "fake_back_office.h"
#include "fake_sales_reads.h"
#include "helpers/language.h"
#include "pos_test.h"
#include "state/home_widget/reads/picture_cache.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class ProductGridStateTest : public PosTest {
protected:
    void SetUp() override {
        PosTest::SetUp();
        seedSalesCatalogue(*m_reads);
        // The callback stands in for the cart: whatever the grid would add to a sale ends up in
        // m_added, in order. It captures the fixture, so the grid must not outlive it.
        m_grid = std::make_unique<ProductWidgetState>(m_reads, PictureCache(m_pictures.path().toStdString()),
                                                      [this](long long id) { m_added.push_back(id); });
    }
    void TearDown() override {
        m_grid.reset();
        PosTest::TearDown();
    }

    std::shared_ptr<FakeSalesReads> m_reads = std::make_shared<FakeSalesReads>();
    QTemporaryDir m_pictures;
    std::unique_ptr<ProductWidgetState> m_grid;
    std::vector<long long> m_added;
};

TEST_F(ProductGridStateTest, OnlySingleProductsShowAPriceText) {
    m_grid->setProducts(m_reads->products);
    m_reads->drain();
    const auto& cards = m_grid->cards();
    // A card without a price has no text at all rather than an empty one, hence the EXPECT_FALSE
    // on the other two.
    EXPECT_EQ(cards[0].priceText, " 5.50");
    EXPECT_FALSE(cards[1].priceText); // variable
    EXPECT_FALSE(cards[2].priceText); // combo
}

TEST_F(ProductGridStateTest, TapsAddOrOpenThePopup) {
    m_grid->setProducts(m_reads->products);
    m_reads->drain();
    QSignalSpy popup(m_grid.get(), &ProductWidgetState::variationPopupRequested);
    const auto& cards = m_grid->cards();
    runTask(m_grid->tapProduct(cards[1].product)); // variable
    EXPECT_EQ(popup.size(), 1);
    EXPECT_TRUE(m_added.empty());
    runTask(m_grid->tapProduct(cards[2].product)); // combo: its first variation
    runTask(m_grid->tapProduct(cards[0].product));
    // The order is that of the taps: 31 from the combo, then 11 from the single product.
    EXPECT_EQ(m_added, (std::vector<long long>{31, 11}));
    m_grid->addVariation("22");
    // A text that is no number adds nothing, so the count stays at three.
    m_grid->addVariation("x");
    EXPECT_EQ(m_added.back(), 22);
    EXPECT_EQ(m_added.size(), 3u);
}

// A press held on a card (for keys still to be decided) acts on the product
// the card showed, wherever the grid shows it by then: its card is given,
// and nothing is added before the press acts on it; a product no card shows
// any more is tapped here as its card would, once.
TEST_F(ProductGridStateTest, AHeldPressActsOnTheProductItsCardShowed) {
    m_grid->setProducts(m_reads->products);
    m_reads->drain();
    // Copies, because setProducts replaces the cards these products are read from.
    const ProductModel coffee = m_grid->cards()[0].product;
    const ProductModel shirt = m_grid->cards()[1].product;
    const ProductModel meal = m_grid->cards()[2].product;
    m_grid->setProducts({shirt, meal, coffee});
    m_reads->drain();
    // The result is the card's present position: coffee was at 0 and is at 2 in the new order.
    EXPECT_EQ(m_grid->letGoPress(coffee), std::optional<size_t>(2));
    EXPECT_TRUE(m_added.empty());
    m_grid->setProducts({shirt});
    m_reads->drain();
    QSignalSpy popup(m_grid.get(), &ProductWidgetState::variationPopupRequested);
    EXPECT_EQ(m_grid->letGoPress(meal), std::nullopt);
    EXPECT_EQ(m_grid->letGoPress(coffee), std::nullopt);
    // The taps made for meal and coffee are only complete once their reads are answered, so
    // m_added is checked after this.
    m_reads->drain();
    EXPECT_EQ(m_added, (std::vector<long long>{31, 11}));
    EXPECT_EQ(m_grid->letGoPress(shirt), std::optional<size_t>(0));
    // Shirt still has a card, so its position is returned and the popup is left to that card's own
    // tap; opening it here as well would act on one press twice.
    EXPECT_EQ(popup.size(), 0);
    m_grid->setProducts({});
    EXPECT_EQ(m_grid->letGoPress(shirt), std::nullopt); // variable: its popup
    m_reads->drain();
    EXPECT_EQ(popup.size(), 1);
    EXPECT_EQ(m_added.size(), 2u);
}

// A grid's prices come in one read for all its single products, and the
// answer of a replaced grid, however late, changes nothing on the new one.
TEST_F(ProductGridStateTest, OneReadPricesAGridAndAReplacedGridsAnswerIsDropped) {
    std::vector<ProductModel> old;
    for (int i = 0; i < 3; ++i) {
        ProductModel product = m_reads->products[0];
        product.id = 100 + i;
        old.push_back(product);
        // Taken by value, since push_back below may move the elements of the same vector.
        VariationModel variation = m_reads->variations[0];
        variation.productId = product.id;
        variation.variationId = 1000 + i;
        variation.spIncTax = "9.00";
        m_reads->variations.push_back(variation);
    }
    old.push_back(m_reads->products[1]); // variable: not asked
    m_reads->holding = true;
    m_grid->setProducts(old);
    // One waiting call for three single products shows that the prices are not asked card by card.
    ASSERT_EQ(m_reads->waiting().size(), 1u);
    EXPECT_EQ(m_reads->heldCall(0), "getFirstVariations:100,101,102");

    m_grid->setProducts({m_reads->products[1], m_reads->products[0]});
    // Attached after the second setProducts, so it counts only card changes caused by the answers.
    QSignalSpy changed(m_grid.get(), &ProductWidgetState::cardChanged);
    m_reads->release(1); // the new grid's answer first
    EXPECT_EQ(m_reads->heldCall(1), "getFirstVariations:1");
    m_reads->release(0);
    // Only the new grid's single product changes. The old answer holds 9.00 for product 100, which
    // stood at position 0, where the variable product is now; applied by position, it would give
    // that card a price.
    EXPECT_EQ(changed.size(), 1);
    EXPECT_FALSE(m_grid->cards()[0].priceText);
    EXPECT_EQ(m_grid->cards()[1].priceText, " 5.50");
    EXPECT_EQ(m_reads->calls.size(), 2u);
}

TEST(ProductGridNames, ArabicNamesDecodeStrictly) {
    struct Case {
        std::optional<std::string> stored;
        std::string shown;
    };
    for (const Case& c :
         {Case{std::nullopt, "No Arabic Name"}, Case{"", "No Arabic Name"}, Case{"2YLZh9mI2Kk=", "قهوة"},
          Case{"!!notbase64", "Invalid Name"}, Case{"2YLZh9mI2Kk", "Invalid Name"}, // unpadded
          Case{"/w==", "Invalid Name"}}) { // base64 of a byte that is no UTF-8
        // A new capture for each case, so that a message logged for one name can't satisfy the
        // check for the next.
        LogCapture log;
        EXPECT_EQ(ProductWidgetState::decodeFromBase64(c.stored), c.shown) << c.stored.value_or("none");
        // A missing name is an ordinary state and logs nothing; only a text that can't be decoded
        // logs the error.
        EXPECT_EQ(log.contains("❌ Error decoding Base64: "), c.shown == "Invalid Name");
    }
    ProductModel product;
    product.name = "Coffee";
    // The Arabic name is stored in this field as Base64, and displayName decodes it only when the
    // language asks for it.
    product.productCustomField1 = "2YLZh9mI2Kk=";
    EXPECT_EQ(ProductWidgetState::displayName(product, Language("en")), "Coffee");
    EXPECT_EQ(ProductWidgetState::displayName(product, Language("ar")), "قهوة");
}

class PictureCacheTest : public PosTest {
protected:
    void SetUp() override {
        PosTest::SetUp();
        ASSERT_TRUE(m_server.listen());
        // A subfolder that the fixture does not create, so the download test also shows that the
        // cache makes its own folder.
        m_folder = m_dir.path() + "/Documents";
    }
    // Hidden files are listed too, so a leftover temporary file with a leading dot would be
    // noticed. A folder that doesn't exist gives an empty list, so "empty" also holds when the
    // cache never created it.
    std::vector<std::string> folderEntries() const {
        return [](const QStringList& list) {
            std::vector<std::string> names;
            for (const auto& name : list)
                names.push_back(name.toStdString());
            return names;
        }(QDir(m_folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot));
    }

    FakeBackOffice m_server;
    QTemporaryDir m_dir;
    QString m_folder;
};

TEST_F(PictureCacheTest, DownloadsOnceAndKeepsTheBytes) {
    // The length is given because the text contains a zero byte, at which a plain literal would
    // end: 8 + 3 + 7 = 18 bytes. The bytes ff and fe are not valid UTF-8, so a detour through text
    // would change the content.
    const std::string bytes("\x89PNG\r\n\x1a\n\xff\xfe\x00picture", 18);
    m_server.script("GET", "/img/coffee.png", FakeReply::text(200, bytes, "image/png"));
    PictureCache cache(m_folder.toStdString());
    const auto file = runTask(cache.getCachedImage(m_server.baseUrl() + "/img/coffee.png"));
    ASSERT_TRUE(file);
    // The file is named after the last part of the address alone; the path before it plays no
    // role, which is why /other/coffee.png finds the same file below.
    EXPECT_EQ(*file, (m_folder + "/coffee.png").toStdString());
    QFile written(QString::fromStdString(*file));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll().toStdString(), bytes);
    EXPECT_EQ(folderEntries(), std::vector<std::string>{"coffee.png"}); // no temporary file left

    // An existing file is used as it is: another address with the same name asks nothing.
    m_server.clearRequests();
    EXPECT_EQ(runTask(cache.getCachedImage(m_server.baseUrl() + "/other/coffee.png")), file);
    EXPECT_TRUE(m_server.requests().empty());
}

TEST_F(PictureCacheTest, FailedFetchWritesNothing) {
    m_server.script("GET", "/img/missing.png", FakeReply::text(404, "not found"));
    PictureCache cache(m_folder.toStdString());
    EXPECT_FALSE(runTask(cache.getCachedImage(m_server.baseUrl() + "/img/missing.png")));
    // Exactly one request: a failed fetch is not repeated within the call.
    EXPECT_EQ(m_server.requests().size(), 1u);
    EXPECT_TRUE(folderEntries().empty());
}

TEST_F(PictureCacheTest, CraftedAddressesAreRefusedBeforeAnyRequest) {
    const std::string base = m_server.baseUrl();
    PictureCache cache(m_folder.toStdString());
    // The file name has to be judged in its percent-decoded form: %2F, %5C and %0A stand for a
    // slash, a backslash and a line break, and %2e for a dot. Names that are empty or consist only
    // of dots are refused as well, and so are the file and ftp schemes and an empty address.
    for (const std::string& address :
         {base + "/img/..%2F..%2Fevil.png", base + "/img/%2e%2e", base + "/img/..", base + "/img/%2E",
          base + "/img/a%5Cb.png", base + "/img/a%0Ab.png", base + "/img/", base + "/", base,
          std::string("file:///etc/hostname"), std::string("ftp://127.0.0.1/x.png"), std::string("")}) {
        EXPECT_FALSE(runTask(cache.getCachedImage(address))) << address;
    }
    // The addresses built on base lead to a listening server, so an empty request list shows that
    // they were turned down before the fetch and did not merely fail in it.
    EXPECT_TRUE(m_server.requests().empty());
    EXPECT_FALSE(QDir(m_dir.path()).exists("evil.png"));
    EXPECT_TRUE(folderEntries().empty());
}

} // namespace
