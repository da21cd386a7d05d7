#pragma once

// The foot both notices share: the "Don’t show this message again" box (1203) and a default
// OK button (1) that accepts the notice.

class QCheckBox;
class QDialog;
class QVBoxLayout;
class QWidget;

namespace Editor {

// Adds the box and the OK row to column (a layout of body, a child of notice); returns the box.
QCheckBox* AddNoticeFooter(QDialog* notice, QWidget* body, QVBoxLayout* column);

} // namespace Editor
