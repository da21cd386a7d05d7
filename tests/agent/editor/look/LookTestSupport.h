#pragma once

// Small helpers shared by the look tests.

#include "agent/editor/look/CustomDlg.h"

#include <QColor>
#include <QImage>
#include <QWidget>

namespace LookTest {

// A window of the agent as the windows build themselves: controls into Body(), then
// FinishSetup(network).
class CTestDlg : public Look::CCustomDlg {
public:
    using CCustomDlg::CCustomDlg;
    void Finish(const QString& network) { FinishSetup(network); }
};

// The widget painted off-screen at one device pixel per logical pixel.
QImage Grab(QWidget* widget);
// "#RRGGBB" for messages.
QString Hex(const QColor& color);

} // namespace LookTest
