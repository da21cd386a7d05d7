#pragma once

// The host program: finds the agent through its registration, creates its object, shows the
// notification-area icon with its menu and runs the thread's event loop until the agent ends
// it. Everything the product does lives in the agent.

#include "platform/com/HResult.h"

#include <QString>

namespace Host {

// HKCR ProgID "VTRSocialPrivacy.SocialPrivacyApp" -> its CLSID -> that class's
// InprocServer32. False, with *error, when any link of the chain is missing.
bool FindAgent(QString* clsid, QString* libraryPath, QString* error);

// Returns the exit code.
int RunHostProgram(int argc, char** argv);

} // namespace Host
