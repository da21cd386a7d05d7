#pragma once

// The About box: the product icon, the product name with its version, and OK.

#include "agent/editor/look/CustomDlg.h"

namespace Editor {

class CAboutDlg : public Look::CCustomDlg {
    Q_OBJECT
public:
    static constexpr int kDialogId = 99;

    // version: the product version text ("1.0.0.186", InstalledProductVersion()); empty shows
    // the name alone.
    explicit CAboutDlg(const QString& version, QWidget* parent = nullptr);

    // "[PRODUCTNAME] Version <version>" with the name filled in; the name alone without one.
    static QString ProductLine(const QString& version);
};

} // namespace Editor
