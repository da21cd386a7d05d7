#pragma once

// The maintainers' switches that make the agent keep logs: DebugMode (current user, under the
// product key) and the automatic-test mode (local machine, key AutomaticTest, value Enabled).
// Both are false when missing or unreadable.

namespace Reports {

bool IsDebugMode();
bool IsAutomaticTestMode();

} // namespace Reports
