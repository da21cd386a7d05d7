#pragma once

// The product's sharing page on Facebook, which the share picture opens.
//
// The address is the machine setting HKLM "Software\Vantorel\Lumiveil", string value
// "SharePageUrl", when that is an absolute http or https address with a host; otherwise
// kDefaultSharePageUrl.

#include <QString>

namespace Editor {

inline constexpr const char* kDefaultSharePageUrl
    = "https://www.facebook.com/sharer/sharer.php?u=https%3A%2F%2Fwww.vantorel.com%2Flumiveil";

QString SharePageUrl();

} // namespace Editor
