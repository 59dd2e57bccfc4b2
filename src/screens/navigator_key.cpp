/*
 * Holds one NavigatorKey per process, built on the first call.
 */
#include "screens/navigator_key.h"

NavigatorKey& navigatorKey() {
    static NavigatorKey key;
    return key;
}
