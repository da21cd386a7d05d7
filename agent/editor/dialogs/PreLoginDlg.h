#pragma once

// CPreLoginDlg: the notice that the agent is about to read the account's privacy settings on
// a network. It only informs: the login runs whatever the answer. A user who ticks "Don't show
// this message again" never sees it again (SkipLoginAlert under the product key).

#include "agent/editor/look/CustomDlg.h"

class QCheckBox;

namespace Editor {

class CPreLoginDlg : public Look::CCustomDlg {
    Q_OBJECT
public:
    static constexpr int kDialogId = 245;

    explicit CPreLoginDlg(const QString& network, QWidget* parent = nullptr);

    // SkipLoginAlert is set: the notice is not shown and counts as confirmed.
    static bool IsSkipped();

    bool DontShowAgain() const;

public slots:
    // However the window closes, a ticked box sets SkipLoginAlert to 1.
    void done(int result) override;

private:
    QCheckBox* m_dontShow = nullptr;
};

} // namespace Editor
