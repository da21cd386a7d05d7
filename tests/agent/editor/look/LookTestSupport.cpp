/*
 * Grabs a polished widget as an RGB32 image and writes colours as uppercase hex.
 */
#include "LookTestSupport.h"

namespace LookTest {

QImage Grab(QWidget* widget)
{
    widget->ensurePolished();
    return widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

QString Hex(const QColor& color)
{
    return color.name(QColor::HexRgb).toUpper();
}

} // namespace LookTest
