#pragma once

// Who can see the account's friend list, the people it follows and its followers: the
// audience selectors of the friends page's privacy dialog. Some accounts' dialogs show no
// selector for the followers; that setting is then neither read nor written.

#include "agent/facebook/FacebookSectionAction.h"

namespace Friends {

class CFriendsPrivacy : public Facebook::CFacebookSectionAction {
public:
    explicit CFriendsPrivacy(Settings::CFacebookSettings& settings);

    int Run() override;
    CWebAction* Clone() override { return new CFriendsPrivacy(FacebookSettings()); }
    QString GetName() const override { return QStringLiteral("CFriendsPrivacy"); }

private:
    // 1. Goes from the bookmarks to the friends page.
    static int FriendsPageStep(Mshtml::CDispatchDriver& document, CWebAction* action);
    // 2. Opens the friends header's menu and its privacy dialog.
    static int OpenDialogStep(Mshtml::CDispatchDriver& document, CWebAction* action);
    // 3. Reads or writes the dialog's selectors; an update saves the dialog.
    static int SelectorsStep(Mshtml::CDispatchDriver& document, CWebAction* action);
};

} // namespace Friends
