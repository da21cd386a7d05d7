#pragma once

// The colours of the product's look. The product's drawing rules have always given colours as
// Windows COLORREF values (0x00BBGGRR: red in the low byte); FromColorRef turns them into QColor,
// so the values keep their familiar notation and no byte order is swapped by hand.

#include <QColor>

#include <cstdint>

namespace Look {

using COLORREF = std::uint32_t; // 0x00BBGGRR

constexpr QRgb RgbFromColorRef(COLORREF color)
{
    return 0xFF000000u | ((color & 0xFFu) << 16) | (color & 0xFF00u) | ((color >> 16) & 0xFFu);
}
inline QColor FromColorRef(COLORREF color)
{
    return QColor::fromRgb(RgbFromColorRef(color));
}

// The window frame, one pixel wide.
inline constexpr COLORREF kFrameColorRef = 0xCDB4A5;
// Link text.
inline constexpr COLORREF kLinkColorRef = 0xFF0000;
// Progress blocks: filled block, its frame, and the frame of an empty block.
inline constexpr COLORREF kProgressFillColorRef = 0xC5A190;
inline constexpr COLORREF kProgressFrameColorRef = 0xC8A596;
inline constexpr COLORREF kProgressEmptyFrameColorRef = 0xD8D0C8;

// The caption strip's gradient (top, bottom), its lower edge, and the title's colour: the
// dark blues of the push buttons' scheme.
inline constexpr QRgb kStripTop = 0xFF3E5F9C;
inline constexpr QRgb kStripBottom = 0xFF29447D;
inline constexpr QRgb kStripEdge = 0xFF90A1C5;
inline constexpr QRgb kStripTitle = 0xFFFFFFFF;
// Accent colours used by the style sheet and the radio button's indicator.
inline constexpr QRgb kAccentDark = 0xFF29447D;
inline constexpr QRgb kAccent = 0xFF354E84;
inline constexpr QRgb kAccentMid = 0xFF6079AA;
inline constexpr QRgb kAccentDisabled = 0xFFC3CCDB;
inline constexpr QRgb kTextDisabled = 0xFF8A93A5;

} // namespace Look
