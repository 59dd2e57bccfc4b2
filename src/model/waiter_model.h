/*
 * Declares a staff user as plain fields plus the conversions to and from JSON. Optional members
 * keep a missing value apart from an empty text or a zero, and toJson writes them as null. The
 * remaining members carry a default until fromJson fills them.
 */
#pragma once

#include "helpers/date_time.h"
#include "helpers/json.h"

#include <optional>
#include <string>

// A service-staff user who can be named as the waiter of a sale.
struct WaiterModel {
    long long id = 0;
    std::string userType;
    std::optional<std::string> surname;
    std::string firstName;
    std::optional<std::string> lastName;
    std::string username;
    std::string email;
    // The same fallback that fromJson uses when the record names no language.
    std::string language = "en";
    std::optional<std::string> contactNo;
    std::optional<std::string> address;
    long long businessId = 0;
    std::optional<DateTime> availableAt;
    std::optional<DateTime> pausedAt;
    // None means that no percentage was given, which differs from a maximum of 0.
    std::optional<double> maxSalesDiscountPercent;
    bool allowLogin = false;
    std::string status;
    bool isEnableServiceStaffPin = false;
    // Text, so leading zeros survive: "0042" stays as it is.
    std::optional<std::string> serviceStaffPin;
    std::optional<long long> crmContactId;
    bool isCmmsnAgnt = false;
    double cmmsnPercent = 0;
    // Kept as the integer received and not folded into a bool, so it is written back unchanged.
    long long selectedContacts = 0;
    std::optional<DateTime> dob;
    std::optional<std::string> gender;
    std::optional<std::string> maritalStatus;
    std::optional<std::string> bloodGroup;
    std::optional<std::string> contactNumber;
    std::optional<std::string> altNumber;
    std::optional<std::string> familyNumber;
    std::optional<std::string> fbLink;
    std::optional<std::string> twitterLink;
    std::optional<std::string> socialMedia1;
    std::optional<std::string> socialMedia2;
    std::optional<std::string> permanentAddress;
    std::optional<std::string> currentAddress;
    std::optional<std::string> guardianName;
    std::optional<std::string> customField1;
    std::optional<std::string> customField2;
    std::optional<std::string> customField3;
    std::optional<std::string> customField4;
    std::optional<Json> bankDetails; // a JSON object when set
    std::optional<std::string> idProofName;
    std::optional<std::string> idProofNumber;
    std::optional<DateTime> deletedAt;
    // Not optional, unlike the dates above: toJson formats it without testing for a value.
    DateTime createdAt;
    DateTime updatedAt;

    static WaiterModel fromJson(const Json& json);
    Json toJson() const;
    // The bank details as the stores keep them: JSON text, "null" when none.
    std::string bankDetailsText() const;
};
