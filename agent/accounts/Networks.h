#pragma once

// The four networks, in the order in which every walk over all networks visits them. The
// names are registry key names, record values and display texts at once.

#include <QString>

#include <array>
#include <string_view>

namespace Networks {

inline constexpr std::array<std::u16string_view, 4> kNames = { u"Facebook", u"LinkedIn", u"Twitter", u"Google+" };

inline QString Name(std::size_t index)
{
    return index < kNames.size()
        ? QString::fromUtf16(kNames[index].data(), static_cast<qsizetype>(kNames[index].size()))
        : QString();
}

// Index in the table, or -1 for an unknown name (exact comparison).
inline int IndexOf(const QString& name)
{
    for (std::size_t i = 0; i < kNames.size(); ++i) {
        if (QStringView(name) == QStringView(kNames[i].data(), static_cast<qsizetype>(kNames[i].size())))
            return static_cast<int>(i);
    }
    return -1;
}

} // namespace Networks
