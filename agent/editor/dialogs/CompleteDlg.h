#pragma once

// CCompleteDlg: the notice that a session's privacy selections were applied (or will be, in a
// few minutes). OK ends it; "Add new account or user..." ends it with 1098 and the run
// controller opens the account chooser. The share picture opens the product's sharing page.

#include "agent/editor/look/CustomDlg.h"

class IUrlOpener;

namespace Editor {

class CStaticFshare;

class CCompleteDlg : public Look::CCustomDlg {
    Q_OBJECT
public:
    static constexpr int kDialogId = 162;
    static constexpr int kIdText = 1099;
    static constexpr int kIdAddAccount = 1098;

    // text: the formatted completion text; network fills "[ORGNAME]". opener: null uses the
    // desktop's browser; not owned.
    CCompleteDlg(const QString& text, const QString& network, IUrlOpener* opener, QWidget* parent = nullptr);

    CStaticFshare* SharePicture() const { return m_share; }

private:
    CStaticFshare* m_share = nullptr;
};

} // namespace Editor
