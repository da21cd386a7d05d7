/*
 * Answers the job's questions by asking the controller, the settings and the view, which are held
 * by reference. Nothing is cached, so each call reflects their current state. IsAutomaticTestMode
 * reads the machine's registry on every call.
 */
#include "agent/engine/RunContext.h"

#include "agent/engine/EngineInterfaces.h"
#include "agent/engine/FacebookView.h"

#include "agent/policy/Settings.h"

#include "platform/registry/Registry.h"

namespace Engine {

CRunContext::CRunContext(IRunController& controller, const Settings::CSettings& settings, CFacebookView& view)
    : m_controller(controller)
    , m_settings(settings)
    , m_view(view)
{
}

RunMode CRunContext::Mode() const
{
    // Any non-zero review flag means Review; only zero means Update.
    return m_controller.ReviewFlag() != 0 ? RunMode::Review : RunMode::Update;
}

bool CRunContext::OnlyFixViolations() const
{
    // The automatic-test mode lifts the narrowing rule even for an unattended job.
    return m_controller.IsUnattendedJob() && !IsAutomaticTestMode();
}

bool CRunContext::AnyCloseFriendMarked() const
{
    // Any non-zero policy counts as marked; an empty friends list gives false.
    for (const Settings::CFriendEntry& entry : m_settings.m_facebook.m_friends) {
        if (entry.m_closeFriend.m_policy != 0)
            return true;
    }
    return false;
}

bool CRunContext::MustRunAllActions() const
{
    return m_controller.MustRunAllActions();
}

bool CRunContext::IsNewPolicy() const
{
    return m_settings.m_newPolicy != 0;
}

QString CRunContext::StoredPolicy() const
{
    return Settings::CSettings::ReadStoredPolicy(m_settings.m_id, m_settings.m_orgName);
}

long CRunContext::BrowserWindow() const
{
    return m_view.GetBrowserHtmlWindow();
}

bool IsAutomaticTestMode()
{
    Platform::CRegKey key;
    // The 64-bit registry view is read, so every process reads the same key. A missing key means
    // the mode is off.
    if (key.Open(Platform::HKEY_LOCAL_MACHINE, QStringLiteral("Software\\Vantorel\\Lumiveil\\AutomaticTest"),
            Platform::KEY_READ | Platform::KEY_WOW64_64KEY)
        != Platform::ERROR_SUCCESS)
        return false;
    Platform::DWORD enabled = 0;
    // A missing value reads as off, as does zero.
    return key.QueryDWORDValue(QStringLiteral("Enabled"), &enabled) == Platform::ERROR_SUCCESS && enabled != 0;
}

} // namespace Engine
