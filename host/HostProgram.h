#pragma once

// The host program: finds the agent through its registration, creates its object, shows the
// notification-area icon with its menu and runs the thread's event loop until the agent ends
// it. Everything the product does lives in the agent.

#include "agent/app/AppInterfaces.h"

#include "platform/com/Unknown.h"

#include <QString>

namespace Host {

// HKCR ProgID "VTRSocialPrivacy.SocialPrivacyApp" -> its CLSID -> that class's
// InprocServer32. False, with *error, when any link of the chain is missing.
bool FindAgent(QString* clsid, QString* libraryPath, QString* error);

// The agent as this program hosts it, in the running QApplication: found through its
// registration, created in this process, its icon and menu switched on, and the application
// kept alive while the agent's windows come and go. False, with *error (one sentence), when
// it cannot be made. The benchmarks make their agent here too, so that they measure this one.
bool StartAgent(Platform::Com::ComPtr<App::IVTRSocialPrivacyApp>* agent, QString* error);

// Returns the exit code.
int RunHostProgram(int argc, char** argv);

} // namespace Host
