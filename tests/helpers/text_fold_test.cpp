#include "helpers/text_fold.h"

#include <QString>

#include <gtest/gtest.h>

// The product search folds with Qt's lower-casing; plain ASCII takes a
// shorter road that must land on the same bytes.
TEST(TextFoldTest, FoldsAsQtLowerCasesTheWholeText) {
    const char* const texts[] = {
        "",          "SKU-000100",   "Karak Çay",  "ÇAY SADE", "KEBAB [1] 100% _x_", "Tab\tand\x01 control",
        "ΣΟΦΙΑ",     "İstanbul",     "STRAßE",     "قهوة CAFE", "Ｆｕｌｌ ＷＩＤＴＨ",      "mixed ÀÉÎ abc",
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        EXPECT_EQ(TextFold::folded(text), QString::fromUtf8(text).toLower().toStdString());
    }
    EXPECT_EQ(TextFold::folded("SKU-0001"), "sku-0001");
    EXPECT_EQ(TextFold::folded("ÇAY"), "çay");
}
