#pragma once

// Globally unique identifiers and their registry text form "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}".

#include <QString>

#include <array>
#include <cstdint>
#include <functional>

namespace Platform::Com {

struct GUID {
    std::uint32_t Data1 = 0;
    std::uint16_t Data2 = 0;
    std::uint16_t Data3 = 0;
    std::array<std::uint8_t, 8> Data4 {};

    friend bool operator==(const GUID&, const GUID&) = default;
};

using CLSID = GUID;
using IID = GUID;
using REFGUID = const GUID&;
using REFCLSID = const GUID&;
using REFIID = const GUID&;

inline constexpr GUID GUID_NULL {};

// Upper-case hex with braces, as the registry stores class ids.
QString StringFromGUID(const GUID& guid);
// Accepts the braced form in either case; anything else gives false and leaves *guid alone.
bool GUIDFromString(const QString& text, GUID* guid);
// For constants written in code; a malformed literal gives GUID_NULL.
GUID MakeGuid(const char* text);

bool IsEqualGUID(const GUID& a, const GUID& b);

} // namespace Platform::Com

template <> struct std::hash<Platform::Com::GUID> {
    std::size_t operator()(const Platform::Com::GUID& g) const noexcept
    {
        std::size_t h = g.Data1 ^ (std::size_t(g.Data2) << 32) ^ (std::size_t(g.Data3) << 48);
        for (auto b : g.Data4)
            h = h * 131 + b;
        return h;
    }
};
