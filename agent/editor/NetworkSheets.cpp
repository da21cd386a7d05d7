/*
 * Keeps the four networks' rows in a static table and finds a row by exact name; the returned
 * pointer points into that table, so it stays valid for the whole run.
 */
#include "agent/editor/NetworkSheets.h"

#include <array>

namespace Settings {

namespace {

constexpr std::array<NetworkSheet, 4> kNetworkSheets = { {
    { "Facebook", "CFacebookPropertySheet", 132 },
    { "LinkedIn", "CLinkedInPropertySheet", 137 },
    { "Twitter", "CTwitterPropertySheet", 138 },
    { "Google+", "CGooglePropertySheet", 139 },
} };

} // namespace

const NetworkSheet* FindNetworkSheet(const QString& network)
{
    for (const NetworkSheet& sheet : kNetworkSheets) {
        if (network == QLatin1String(sheet.network))
            return &sheet;
    }
    return nullptr;
}

} // namespace Settings
