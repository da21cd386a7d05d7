#pragma once

// A browser that only records the addresses it was asked to open: tests of windows with help
// links and share pictures check where a click goes without starting a real browser.

#include "common/HelpLinks.h"

#include <QStringList>

namespace LumiveilTest {

class CRecordingUrlOpener final : public IUrlOpener {
public:
    bool OpenUrl(const QString& url) override
    {
        urls << url;
        return result;
    }
    QStringList urls;
    // What OpenUrl answers: false plays a browser that does not start.
    bool result = true;
};

} // namespace LumiveilTest
