#pragma once

// Unregistering the product's three components from the classes root, as the removal does
// before it ends their processes:
//   - the browser host: "LumiveilQuery /unregserver", waited for without limit;
//   - the service: "LumiveilService /unregserver", the same;
//   - the agent library: loaded and its DllUnregisterServer called, as the system's
//     registration tool does with an in-process server.
// A component that cannot be run (its file is missing, it does not start, it fails) has its
// entries removed here directly, through the same registration calls its own unregistration
// makes, so that a half-deleted install folder still leaves no class behind.

#include <QString>

namespace Setup {

enum class UnregisteredBy { Component, Directly };

struct UnregistrationReport {
    UnregisteredBy browserHost = UnregisteredBy::Directly;
    UnregisteredBy service = UnregisteredBy::Directly;
    UnregisteredBy agent = UnregisteredBy::Directly;
};

UnregistrationReport UnregisterComponents(const QString& installFolder);

// The direct removals, one per component.
void RemoveBrowserHostEntries(const QString& programPath);
void RemoveServiceEntries();
void RemoveAgentEntries(const QString& libraryPath);

} // namespace Setup
