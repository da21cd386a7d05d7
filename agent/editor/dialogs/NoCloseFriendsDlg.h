#pragma once

// The warning the close-friends dialog gives when its "Close friends:" list is left empty:
// some information is shared with close friends only, so with none set nobody sees it. The
// default answer goes back to the list (IDCANCEL); the other continues without close friends
// (IDOK). Closing the window counts as going back.

#include "agent/editor/look/CustomDlg.h"

namespace Editor {

class CNoCloseFriendsDlg : public Look::CCustomDlg {
    Q_OBJECT
public:
    static constexpr int kDialogId = 230;

    explicit CNoCloseFriendsDlg(QWidget* parent = nullptr);

    static QString WarningText();

public slots:
    // Ends with IDCANCEL (2): the user goes back to set close friends.
    void reject() override;
    // Ends with IDOK (1): the user continues without close friends.
    void accept() override;
};

} // namespace Editor
