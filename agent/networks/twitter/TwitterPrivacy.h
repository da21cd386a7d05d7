#pragma once

// Twitter's five privacy settings, check boxes of the account's security and privacy page
// ("/settings/security", reached from "/settings" by a real click on its link). The page is
// script-driven: a change of a box enables its save button, and before it stores the change it
// asks for the account's password in a confirmation; the page ignores a value set by script
// there, so the password is typed into it key by key.
//
// Steps: open the security page; synchronise the boxes (the unattended rule is the check box
// control's, agent/engine/NetworkControls.h); when a box was changed and the save button is
// enabled: click it, then type the password into the confirmation and confirm, then wait until
// the save button is disabled again (the change is stored).

#include "agent/networks/twitter/TwitterWebAction.h"

namespace Settings {
class CTwitterSettings;
}

namespace Twitter {

class CTwitterPrivacy : public CTwitterWebAction {
public:
    explicit CTwitterPrivacy(Settings::CTwitterSettings& settings);

    int Run() override;
    CWebAction* Clone() override { return new CTwitterPrivacy(m_settings); }
    QString GetName() const override { return QStringLiteral("CTwitterPrivacy"); }

private:
    static int OpenStep(Mshtml::CDispatchDriver& document, CWebAction* action);
    static int CheckBoxStep(Mshtml::CDispatchDriver& document, CWebAction* action);
    static int PasswordStep(Mshtml::CDispatchDriver& document, CWebAction* action);
    static int SaveWaitStep(Mshtml::CDispatchDriver& document, CWebAction* action);

    int SyncBoxes(const Mshtml::CDispatchDriver& document);
    int TypePassword(const Mshtml::CDispatchDriver& document);

    Settings::CTwitterSettings& m_settings;
    // Whether a box was clicked during the check box step. Kept across that step's ticks: a
    // tick that stops at a box not ready yet has clicked the boxes before it already, and the
    // next tick finds them matching the policy.
    bool m_boxChanged = false;
};

} // namespace Twitter
