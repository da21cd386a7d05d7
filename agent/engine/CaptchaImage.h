#pragma once

// The picture of a security check as the page shows it. The check's image is served only to the
// session that asked for it (behind that session's cookie), so it is read from the page itself:
// one page script draws the loaded <img> into a canvas and hands back its pixels as PNG. Nothing
// is loaded again, so the code a person reads is the one the page holds.
//
//   QByteArray png;
//   switch (Engine::ReadPageImage(image, &png)) {
//   case Engine::PageImage::Read: services.captchaDialog->Ask(network, png, &answer); ...
//   case Engine::PageImage::NotLoaded: return 0; // look again at the next tick
//   case Engine::PageImage::Failed: ...          // the page holds no readable image
//   }

#include "agent/engine/DispatchDriver.h"

#include <QByteArray>
#include <QString>

namespace Engine {

enum class PageImage {
    // *png holds the image's pixels as PNG.
    Read,
    // The image is still loading (or its page is loading): ask again later.
    NotLoaded,
    // Not an <img>, an image that failed to load or cannot be read back, or the page is gone.
    Failed,
};

// Reads image (an <img> element of the page) as PNG bytes.
PageImage ReadPageImage(const Mshtml::CDispatchDriver& image, QByteArray* png);

// The login's sentence when network asks for a security check and nobody can be shown it (no
// security-check dialog: the command line, a process without a display; or an unattended job).
QString CaptchaNeedsPersonMessage(const QString& network);

} // namespace Engine
