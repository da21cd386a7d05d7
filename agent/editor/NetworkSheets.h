#pragma once

// What differs between the networks' settings sheets. The product knows the sheets as
// Settings::CFacebookPropertySheet, CLinkedInPropertySheet, CTwitterPropertySheet and
// CGooglePropertySheet; here they are one class (CSettingsPropertySheet) with a row of this
// table each, because they differ only in data: the pages of the network (which the pages'
// library makes for the network name) and the "Manage Settings..." menu.

#include <QString>

namespace Settings {

struct NetworkSheet {
    const char* network; // "Facebook", compared exactly with the account's network
    const char* sheetClass; // the product's name for this network's sheet
    int menuId; // the "Manage Settings..." menu
};

// The row of network (exact, case-sensitive comparison); null for any other name.
const NetworkSheet* FindNetworkSheet(const QString& network);

} // namespace Settings
