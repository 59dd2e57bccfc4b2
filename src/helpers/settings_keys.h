#pragma once

// Names of the settings and the values that hold while one is unset.
namespace SettingsKeys {

// Store choice: readers test only for this text.
inline constexpr const char* selectedServer = "selectedServer";
inline constexpr const char* sqlServerValue = "SQL Server";
// What the settings screen writes for the local store.
inline constexpr const char* localStoreValue = "SQLite";

inline constexpr const char* serverIpAddress = "serverIpAddress";
inline constexpr const char* serverPort = "serverPort";
inline constexpr const char* serverPortDefault = "1433";
inline constexpr const char* serverDatabaseName = "serverDatabaseName";
inline constexpr const char* serverUsername = "serverUsername";
inline constexpr const char* serverPassword = "serverPassword"; // sealed
// Outcome of the latest SQL Server connect (written, never read).
inline constexpr const char* isMssqlConnected = "isMssqlConnected";
inline constexpr const char* mssqlError = "MssqlError";
inline constexpr const char* domain = "domain";
inline constexpr const char* enableWebSocketNotification = "enableWebSocketNotification";
inline constexpr const char* adminSettingPassword = "adminSettingPassword"; // hashed
inline constexpr const char* deleteDataPassword = "deleteDataPassword";     // hashed
inline constexpr const char* waiterIpAddress = "waiterIpAddress";
inline constexpr const char* imageBase64List = "imageBase64List";
inline constexpr const char* showSubWindow = "showSubWindow";
inline constexpr const char* offsetX = "offsetX";
inline constexpr double offsetXDefault = 1000;
inline constexpr const char* offsetY = "offsetY";
inline constexpr double offsetYDefault = 0;
inline constexpr const char* width = "width";
inline constexpr double widthDefault = 800;
inline constexpr const char* height = "height";
inline constexpr double heightDefault = 800;
inline constexpr const char* subWindowId = "subWindowId";
inline constexpr const char* language = "language";
inline constexpr const char* languageArabic = "Arabic";
inline constexpr const char* languageEnglish = "English";
inline constexpr const char* username = "username";
inline constexpr const char* password = "password"; // hashed
inline constexpr const char* token = "token";       // sealed
inline constexpr const char* userId = "userId";
inline constexpr const char* role = "role";
inline constexpr const char* firstName = "firstName";
inline constexpr const char* permissionAppType = "permission_appType";
// Followed by a staff member's id in decimal.
inline constexpr const char* declinePrefix = "decline_";
inline constexpr const char* productAdditionMethod = "productAdditionMethod";
inline constexpr const char* productAdditionMethodDefault = "incQty";
inline constexpr const char* productSearchMethod = "productSearchMethod";
inline constexpr const char* productSearchMethodDefault = "productBox";
inline constexpr const char* searchOnEnterOnly = "searchOnEnterOnly";
inline constexpr const char* printConfirmAlert = "print_confirm_alert";
inline constexpr const char* printOnProductSold = "printOnProductSold";
inline constexpr const char* weightScale = "weightScale";
inline constexpr const char* weightScaleDefault = "Qty";
inline constexpr const char* selectedLocationId = "selected_location_id";
inline constexpr const char* defaultInvoiceNumber = "default_invoice_number";
inline constexpr const char* defaultInvoiceNumberDefault = "W00001";
inline constexpr const char* selectedCategoryId = "selectedCategoryId";
inline constexpr const char* selectedServiceId = "selectedServiceId";
inline constexpr const char* selectedServiceIdDefault = "2";
inline constexpr const char* savedPrinters = "saved_printers";
// Whether a placed order, or a paid sale, also prints customer receipts.
inline constexpr const char* placeOrderCustomer = "placeOrderCustomer";
inline constexpr const char* paidCustomer = "paidCustomer";
// Kept for the printer set-up's checkboxes; no printing reads them.
inline constexpr const char* placeOrderKitchen = "placeOrderKitchen";
inline constexpr const char* paidKitchen = "paidKitchen";
// The shop name on receipts when no business location is selected.
inline constexpr const char* companyName = "company_name";
inline constexpr const char* companyNameDefault = "ABC Company";
// A base64 image file printed at the foot of every customer receipt.
inline constexpr const char* greetingImage = "greeting_image";
// The receipt's total lines; each prints while its switch is unset.
inline constexpr const char* printShowTotalItems = "print_showTotalItems";
inline constexpr const char* printShowTotalQuantity = "print_showTotalQuantity";
inline constexpr const char* printShowSubtotal = "print_showSubtotal";
inline constexpr const char* printShowDiscount = "print_showDiscount";
inline constexpr const char* printShowGivenAmount = "print_showGivenAmount";
inline constexpr const char* printShowFinalTotal = "print_showFinalTotal";
inline constexpr const char* printShowChangeReturn = "print_showChangeReturn";
inline constexpr const char* dbPath = "db_path";

// Settings of our own (not shared with other terminals' screens).
// A product load wrote records and has not finished (a close, a kill or a
// power cut may have ended it): the catalogue may be half stored. This
// till's own, not the store's, which on SQL Server every till shares.
inline constexpr const char* productLoadCut = "productLoadCut";
// Inactivity limit of a back-office request, in seconds.
inline constexpr const char* httpInactivityTimeoutSeconds = "httpInactivityTimeoutSeconds";
inline constexpr int httpInactivityTimeoutSecondsDefault = 60;
// Connect limit of a network receipt printer, in seconds.
inline constexpr const char* printerConnectTimeoutSeconds = "printerConnectTimeoutSeconds";
inline constexpr int printerConnectTimeoutSecondsDefault = 10;
// Endpoint of the push-notification service ("wss://host/path"), set per
// deployment; the push socket stays unconnected while it is unset.
inline constexpr const char* pushNotificationUrl = "pushNotificationUrl";
// Base address of the address-lookup service ("https://host"), below which
// lie api.php (zones, streets, buildings) and websocket_push_notification.php
// (push acknowledgements); set per deployment, lookups fail while it is unset.
inline constexpr const char* addressLookupHost = "addressLookupHost";
// Time limit of sending one LAN notification to another terminal, in seconds.
inline constexpr const char* notificationSendTimeoutSeconds = "notificationSendTimeoutSeconds";
inline constexpr int notificationSendTimeoutSecondsDefault = 10;
// Address of the back-office web site that the web view opens while the API
// credentials give no base address ("https://host/path"); set per deployment.
inline constexpr const char* backOfficeWebUrl = "backOfficeWebUrl";

} // namespace SettingsKeys
