#pragma once

#include <cstdint>

namespace LumiveilTest {

// Switches the product's automatic-test mode (HKLM\Software\Vantorel\Lumiveil\AutomaticTest)
// and sets its page and step time-outs; 0 leaves the product's own time-out in force.
// Needs the registry library: tests that use it add AutomaticTest.cpp to their sources.
void SetAutomaticTest(bool enabled, std::uint32_t pageTimeoutMs = 0, std::uint32_t stepTimeoutMs = 0);

} // namespace LumiveilTest
