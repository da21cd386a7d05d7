#pragma once

// The account's friends and which of them are close friends. A review reads every friend with
// the mark the site shows into the friends list of the Facebook settings; an update clicks the
// friends whose wanted mark differs from the one the site showed. Both go through the Close
// Friends list's chooser dialog: its "all friends" view lists every friend, a page at a time as
// the list is scrolled, and marks the members.
//
// The engine runs it inside the login phase of a review (before the settings actions, so that
// their Close Friends fall-back sees the friends just read) and first in the settings phase of
// an update.

#include "agent/facebook/FacebookSectionAction.h"

namespace Friends {

class CFriends : public Facebook::CFacebookSectionAction {
public:
    // Lists the close-friend flag of every entry the friends list holds now.
    explicit CFriends(Settings::CFacebookSettings& settings);

    int Run() override;
    CWebAction* Clone() override { return new CFriends(FacebookSettings()); }
    QString GetName() const override { return QStringLiteral("CFriends"); }

private:
    // 1. Clicks the Close Friends list among the friend lists.
    static int CloseFriendsListStep(Mshtml::CDispatchDriver& document, CWebAction* action);
    // 2. Clicks the list's edit link.
    static int EditListStep(Mshtml::CDispatchDriver& document, CWebAction* action);
    // 3. Opens the chooser of the list's dialog.
    static int OpenChooserStep(Mshtml::CDispatchDriver& document, CWebAction* action);
    // 4. Shows all friends in place of the list's members.
    static int ShowAllFriendsStep(Mshtml::CDispatchDriver& document, CWebAction* action);
    // 5. Reads (review) or changes (update) the marks and confirms the dialog.
    static int ReadOrMarkStep(Mshtml::CDispatchDriver& document, CWebAction* action);

    // The friends list's close-friend flags as the action's properties.
    void ListFriendProperties();
};

} // namespace Friends
