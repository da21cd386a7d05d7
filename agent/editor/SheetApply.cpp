// "Apply Settings" (OK) of the settings editor: the pre-apply notice, then what the pages and
// the sheet keep outside the settings object. The run controller saves the policy itself once
// the editor has closed with OK.

#include "agent/editor/SettingsPropertySheet.h"

#include "agent/accounts/Scheduling.h"
#include "agent/editor/pages/BasicPropertyPage.h"
#include "agent/policy/Settings.h"

#include "common/ProfileKeys.h"
#include "platform/registry/Registry.h"

namespace Settings {

namespace {

// The Facebook levels that rely on close friends: "Maximum Privacy" and "Recommended Privacy".
constexpr int kCloseFriendsPresets[] = { 158, 159 };

// Marks on the machine that somebody has confirmed the customized layout. A user who may not
// write the machine's keys (a non-root user of a shared installation) simply leaves no mark.
void WriteAdvancedConfirmation()
{
    Platform::CRegKey key;
    if (key.Create(Platform::HKEY_LOCAL_MACHINE, ProfileKeys::ProductKey(),
            Platform::KEY_READ | Platform::KEY_WRITE | ProfileKeys::kViewFlag)
        != Platform::ERROR_SUCCESS)
        return;
    key.SetDWORDValue(QStringLiteral("AdvancedConfirmation"), 1);
}

} // namespace

void CSettingsPropertySheet::OnOk()
{
    int automatic = m_context.autoApply;
    if (m_prompts.askUpdateMode && !m_prompts.askUpdateMode(&automatic))
        return; // cancelled: the editor stays open with every change in place
    m_context.autoApply = automatic;
    ApplyPages();
    accept();
}

void CSettingsPropertySheet::ApplyPages()
{
    CSettings& settings = m_context.settings;
    if (m_basicMode == 0)
        WriteAdvancedConfirmation();
    if (m_basicPage && WasShown(m_basicPage) && Network() == QLatin1String("Facebook")) {
        bool closeFriends = false;
        for (int preset : kCloseFriendsPresets)
            closeFriends = closeFriends || settings.IsPreset(preset);
        if (closeFriends && m_prompts.askAboutCloseFriends)
            m_prompts.askAboutCloseFriends();
    }

    // Every page that has been shown, in either layout (the scheduling page saves the
    // schedule's days and hour).
    PageList pages = m_networkPages;
    pages.push_back(m_basicPage);
    pages.push_back(m_schedulingPage);
    for (CSettingsPropertyPage* page : pages) {
        if (page && WasShown(page))
            page->OnApply();
    }

    // The update mode chosen in the pre-apply notice and the e-mail flag are saved whichever
    // pages were shown.
    CScheduling schedule;
    schedule.Load(settings.m_orgName, settings.m_id);
    schedule.m_automatic = m_context.autoApply ? 1 : 0;
    schedule.Save(settings.m_orgName, settings.m_id);
    CScheduling::SaveSendEmail(settings.m_orgName, settings.m_id, m_context.sendEmail);
}

} // namespace Settings
