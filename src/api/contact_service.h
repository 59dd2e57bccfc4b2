#pragma once

#include "helpers/json.h"
#include "model/contact_model.h"

#include <QCoro/QCoroTask>

#include <string>
#include <vector>

// One page of contacts from the back office.
struct ContactFetchResult {
    std::vector<Contact> data;
    // The server's count for the whole query, or the page's length when it
    // gives none.
    long long total = 0;
};

// The back office's contacts: the paged list, creating and updating a
// contact and recording a payment against a contact's dues.
class ContactService {
public:
    // All four query values always go out (empty name or type as empty
    // values); the defaults ask for every contact of every type at once.
    // Throws "Error fetching contacts: " + the cause.
    QCoro::Task<ContactFetchResult> fetchContacts(std::string name = {}, int page = 1, int perPage = -1,
                                                  std::string type = {});

    // The contact the server created. Throws "Error adding contact: " + the cause.
    QCoro::Task<Contact> addOnlineContact(Json contact);

    // The contact as the server updated it. Throws "Missing contact ID for
    // update" (no request sent) or "Error during contact update: " + the cause.
    QCoro::Task<Contact> updateOnlineContact(Json contact);

    // True once the server recorded the payment; every failure throws
    // "Error processing payment: " + the cause.
    QCoro::Task<bool> addPaymentForContact(Json payment);
};
