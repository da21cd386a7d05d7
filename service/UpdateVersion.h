#pragma once

// The version texts of the update notice and of the update packages, and how two of them
// compare. The rule is looser in form and stricter in content than a file version's:
// "1, 0, 0, 200" reads as 1.0.0.200 (blanks are dropped, commas are dots), but every number
// must be written as printf's "%d" writes it ("0186" or "+1" make the whole text invalid), and
// only texts of exactly four numbers compare at all.

#include <QString>

#include <array>
#include <optional>

namespace Service {

// The version that an update must be newer than when nothing else is known: the version this
// program was built as.
QString BaselineVersion();

using UpdateVersionNumbers = std::array<int, 4>;

// The four numbers of text; nothing when the text is invalid or has another count of numbers.
std::optional<UpdateVersionNumbers> ParseUpdateVersion(const QString& text);

// Negative, zero or positive as a is older than, equal to or newer than b; zero as well when
// either text is invalid (invalid versions never count as newer or older).
int CompareUpdateVersions(const QString& a, const QString& b);

// Whether candidate is a valid version newer than installed.
inline bool IsNewerVersion(const QString& candidate, const QString& installed)
{
    return CompareUpdateVersions(candidate, installed) > 0;
}

} // namespace Service
