/*
 * Gives the program its one message-bar key, made on first use.
 */
#include "screens/messenger_key.h"

MessengerKey& messengerKey() {
    static MessengerKey key;
    return key;
}
