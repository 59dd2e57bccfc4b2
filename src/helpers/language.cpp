/*
 * Looks up screen words in a fixed table compiled into the program and keeps the language choice
 * in the settings store. A Language object carries only its code; the table is shared by all of
 * them. Saving writes the name to the settings and leaves existing objects as they are, so a
 * change shows only after loadLanguage has run again and its result has been assigned to the
 * object currentLanguage returns.
 */
#include "helpers/language.h"

#include "helpers/settings.h"
#include "helpers/settings_keys.h"

#include <iterator>

namespace {

// The views point at string literals, which live as long as the program, so rows can be handed out
// by pointer without copying.
struct Word {
    std::string_view key;
    std::string_view english;
    std::string_view arabic;
};

// Keys and texts as the screens show them; the Arabic column writes digits as
// Arabic-Indic digits.
constexpr Word kWords[] = {
    {"placeOrder", "Place Order", "موقع الطلب"},
    {"paid", "Pay Now", "ادفع الآن"},
    {"categories", "Categories", "الفئات"},
    {"None", "None", "لا شيء"},
    {"CloseRegister", "Close Register", "إغلاق السجل"},
    {"RunningOrder", "Running Order", "طلب جاري"},
    {"last10Sales", "Last 10 Sales", "آخر ١٠ مبيعات"},
    {"NonSync", "Non Sync", "غير متزامن"},
    {"HideSearchAndBrand", "Hide Search & Brand", "إخفاء البحث والعلامة التجارية"},
    {"ShowSearchAndBrand", "Show Search & Brand", "عرض البحث والعلامة التجارية"},
    {"HideCategories", "Hide Categories", "إخفاء الفئات"},
    {"ShowCategories", "Show Categories", "عرض الفئات"},
    {"SearchProducts", "Search Products...", "بحث عن المنتجات..."},
    {"SearchContacts", "Search Contacts", "بحث عن جهات الاتصال"},
    {"NoContactsFound", "No Contacts Found. You can add a new one",
     "لم يتم العثور على جهات الاتصال. يمكنك إضافة واحدة جديدة"},
    {"Name", "Name", "الاسم"},
    {"Mobile", "Mobile", "رقم الهاتف"},
    {"NoProductsSelected", "No Products Selected", "لا توجد منتجات مختارة"},
    {"SubTotal", "Sub Total", "المجموع الفرعي"},
    {"Items", "Items", "المنتجات"},
    {"Quantity", "Quantity", "الكمية"},
    {"Discount", "Discount", "الخصم"},
    {"Charge", "Charge", "الرسوم"},
    {"Waiter", "Staff", "النادل"},
    {"Table", "Table", "الطاولة"},
    {"FinalTotal", "Final Total", "إجمالي نهائي"},
    {"Clear", "Clear", "مسح"},
    {"Add", "Add", "يضيف"},
    {"confirmInvoice", "Confirm Invoice", "تأكيد الفاتورة"},
    {"amountReceivable", "Amount Receivable", "المبلغ المستحق"},
    {"discountAmount", "Discount Amount (-)", "مبلغ الخصم (-)"},
    {"serviceCharge", "Service Charge (+)", "رسوم الخدمة (+)"},
    {"total", "Total", "الإجمالي"},
    {"selectPaymentMethod", "Select Payment Method", "اختر طريقة الدفع"},
    {"cash", "Cash", "نقداً"},
    {"card", "Card", "بطاقة"},
    {"cashCard", "Cash + Card", "نقداً + بطاقة"},
    {"fullPayment", "Full Payment", "دفع كامل"},
    {"fullDue", "Full Due", "المبلغ المستحق بالكامل"},
    {"change", "Change :", "الباقي:"},
    {"confirm", "Confirm", "تأكيد"},
    {"1", "1", "١"},
    {"2", "2", "٢"},
    {"3", "3", "٣"},
    {"4", "4", "٤"},
    {"5", "5", "٥"},
    {"6", "6", "٦"},
    {"7", "7", "٧"},
    {"8", "8", "٨"},
    {"9", "9", "٩"},
    {"0", "0", "٠"},
    {"10", "10", "١٠"},
    {"50", "50", "٥٠"},
    {"100", "100", "١٠٠"},
    {"500", "500", "٥٠٠"},
    {"productEmpty", "The Product is Empty!", "المنتج فارغ!"},
    {"insufficientPlace", "Insufficient Balance", "رصيد غير كافٍ"},
    {"balanceNotAllowed", "We don't allow insufficient balance for walking customer.",
     "لا نسمح بنقص الرصيد للعميل العابر."},
    {"language_setting", "En", "Ar"},
};

// Scans the rows in order, so the first of two equal keys would win. The match is exact and
// case-sensitive: "None" is found, "none" is not.
const Word* find(std::string_view key) {
    for (const auto& word : kWords)
        if (word.key == key)
            return &word;
    return nullptr;
}

} // namespace

// The key is not always the English text: "Waiter" gives "Staff" in English. An unknown key, or a
// code other than "en" and "ar", gives the key back, so a missing word shows up on screen instead
// of failing.
std::string Language::getWord(std::string_view key) const {
    const Word* word = find(key);
    if (!word)
        return std::string(key);
    if (m_code == "en")
        return std::string(word->english);
    if (m_code == "ar")
        return std::string(word->arabic);
    return std::string(key);
}

// The body awaits nothing; it reads the setting and returns a new object, leaving currentLanguage
// untouched until a caller assigns the result.
QCoro::Task<Language> Language::loadLanguage() {
    const std::string name =
        Settings::instance().getString(SettingsKeys::language, SettingsKeys::languageEnglish);
    co_return Language(name == SettingsKeys::languageArabic ? "ar" : "en");
}

// The name is taken by value because a coroutine keeps its parameters in its own frame, where a
// reference could outlive the caller's string. It is stored unchecked; a name loadLanguage doesn't
// know reads back as English.
QCoro::Task<void> Language::saveLanguage(std::string name) {
    Settings::instance().setString(SettingsKeys::language, name);
    co_return;
}

int Language::wordCount() {
    return static_cast<int>(std::size(kWords));
}

// Built on the first call with the default code "en", so words are available before any setting
// has been loaded. Callers get a reference to the one object and change the language by assigning
// to it; no lock guards that.
Language& currentLanguage() {
    static Language language;
    return language;
}
