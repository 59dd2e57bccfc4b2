// A product load ended part-way by the end of its program (a kill, as a
// power cut would), then a new start on the same data folder and store.
#include "load_tab_fixture.h"

#include "state/load_backend_widget/product_load_mark.h"

namespace {

class ProductLoadMarkTest : public LoadTabTest {
protected:
    void SetUp() override {
        LoadTabTest::SetUp();
        // Written now: the tills read the settings from their folders.
        Settings::instance().flush();
    }
    // What the till says of a cut load ("" when nothing).
    static std::string cutLoad(TillProcess& till) {
        for (const std::string& line : till.run("cut-load"))
            if (line.rfind("cut-load", 0) == 0)
                return line.size() > 9 ? line.substr(9) : "";
        ADD_FAILURE() << "the till did not answer cut-load";
        return "(no answer)";
    }
};
INSTANTIATE_STORE_KINDS(ProductLoadMarkTest);

} // namespace

// The load is killed while it stores the products: the next start tells the
// cut load with the advice for its store, and keeps telling it until a load
// stores every record: on the local store a load over the stored records is
// refused and the mark stays, "Delete All" then "Load From Online" clears
// it; on SQL Server a new load goes on past them and clears it.
TEST_P(ProductLoadMarkTest, AKilledLoadIsToldAtTheNextStartUntilALoadStoresEveryRecord) {
    serveProducts(600);
    {
        auto first = till(1);
        ASSERT_TRUE(first->ready());
        EXPECT_EQ(cutLoad(*first), "") << "no mark before any load";
        first->start("load-products");
        first->until("storing");
        first->kill();
    }
    ASSERT_GT(countOf("products"), 0);
    ASSERT_EQ(countOf("product_variations"), 0) << "killed while the products were stored";

    auto next = till(1);
    ASSERT_TRUE(next->ready());
    const std::string told = cutLoad(*next);
    EXPECT_NE(told.find("cut short"), std::string::npos) << told;
    if (onSqlServer()) {
        EXPECT_EQ(told.find("press \"Delete All\""), std::string::npos) << told;
        next->run("load-products");
    } else {
        EXPECT_NE(told.find("press \"Delete All\", then \"Load From Online\""), std::string::npos) << told;
        next->run("load-products");
        EXPECT_EQ(cutLoad(*next), told) << "a load refused at a stored product keeps the mark";
        next->run("delete-products");
        EXPECT_EQ(cutLoad(*next), told);
        next->run("load-products");
    }
    EXPECT_EQ(countOf("product_variations"), 600);
    EXPECT_EQ(cutLoad(*next), "");
    next.reset();
    EXPECT_EQ(cutLoad(*till(1)), "") << "nor at the start after";
}

// A till loses its SQL Server link part-way through a load: the load goes on
// to its end, says once what it could not store, and the next start tells the
// cut load as after a kill; a load over the link once it is back, past the
// records already stored, takes the mark down.
TEST_P(ProductLoadMarkTest, ALoadThatLosesItsSqlServerPartWayIsToldAtTheNextStart) {
    if (!onSqlServer())
        GTEST_SKIP() << "the local store has no link to lose";
    serveProducts(40); // 40 products, 40 locations, 40 variations
    {
        auto first = till(1, {"--lose-link-after", "50"});
        ASSERT_TRUE(first->ready());
        std::vector<std::string> said;
        for (const std::string& line : first->run("load-products"))
            if (line.rfind("said ", 0) == 0)
                said.push_back(line);
        EXPECT_EQ(said, (std::vector<std::string>{
                            "said error ❌ 70 of 120 records were not stored: ❌ Error while inserting "
                            "product location: Communication link failure"}));
    }
    EXPECT_EQ(countOf("products"), 40);
    EXPECT_EQ(countOf("product_locations"), 10);

    auto next = till(1);
    ASSERT_TRUE(next->ready());
    const std::string told = cutLoad(*next);
    EXPECT_NE(told.find("cut short"), std::string::npos) << told;
    EXPECT_NE(told.find("press \"Load From Online\" again"), std::string::npos) << told;
    next->run("load-products");
    EXPECT_EQ(countOf("product_variations"), 40);
    EXPECT_EQ(cutLoad(*next), "");
}
