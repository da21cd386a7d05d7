#pragma once

// CPreApplyDlg: the notice before a policy is applied. It asks whether the agent only reviews
// the account on its scheduled runs (manual update mode) or also corrects what it finds
// (automatic update mode), starting from the account's stored mode. OK keeps the choice for
// the caller; the caption's close button cancels, and the caller then stays where it was.

#include "agent/editor/look/CustomDlg.h"

class QCheckBox;
class QRadioButton;

namespace Editor {

class CPreApplyDlg : public Look::CCustomDlg {
    Q_OBJECT
public:
    static constexpr int kIdManual = 202;
    static constexpr int kIdAutomatic = 203;
    static constexpr int kIdText = 204;

    CPreApplyDlg(const QString& network, const QString& id, QWidget* parent = nullptr);

    // The account's SkipApplyAlert is set: the notice is not shown at all.
    static bool IsSkipped(const QString& network, const QString& id);
    // The account's stored automatic-update flag (1 automatic, 0 manual; the schedule's
    // default when none is stored).
    static int StoredMode(const QString& network, const QString& id);

    // 1 while "Automatic update mode" is chosen, else 0.
    int Automatic() const;
    bool DontShowAgain() const;

public slots:
    // OK: with the check box ticked, the account's SkipApplyAlert becomes 1.
    void accept() override;

private:
    QString m_network;
    QString m_id;
    QRadioButton* m_manual = nullptr;
    QRadioButton* m_automatic = nullptr;
    QCheckBox* m_dontShow = nullptr;
};

} // namespace Editor
