/*
 * Builds the product's style sheet once from a template and applies it to a window. The template
 * names two pictures by the markers %CHEVRON% and %CHECK%, which are replaced with the paths
 * ArtworkPath gives for the chevron and check artwork. The sheet styles group boxes, edits, spin
 * boxes, combo boxes, item views and their headers, tabs, check boxes, scroll bars, menus and tool
 * tips: borders, fills, padding, selection colours and the accent. For text it sets only a few
 * colours: group box titles, headers, tabs, selected menu and list items, disabled tabs and menu
 * items, and tool tips; all other text keeps the widgets' own colours.
 */
#include "agent/editor/look/LookStyle.h"

#include "agent/editor/look/Artwork.h"

#include <QWidget>

namespace Look {

namespace {

// Colours: #A5B4CD frame, #C9D3E3 light border, #EEF2F8 light fill, #DCE4F2 selection,
// #6079AA accent (the button face), #354E84 / #29447D dark accent.
const char* const kStyleTemplate = R"(
QGroupBox {
    font-weight: bold;
    border: 1px solid #C9D3E3;
    border-radius: 4px;
    margin-top: 10px;
    padding: 12px 8px 8px 8px;
}
QGroupBox::title {
    subcontrol-origin: margin;
    subcontrol-position: top left;
    left: 8px;
    padding: 0 4px;
    color: #29447D;
}
QLineEdit, QAbstractSpinBox, QDateTimeEdit, QTextEdit, QPlainTextEdit {
    background: white;
    border: 1px solid #B7C2D6;
    border-radius: 3px;
    padding: 3px 5px;
    selection-background-color: #6079AA;
    selection-color: white;
}
QTextEdit, QPlainTextEdit { padding: 2px; }
QLineEdit:hover, QAbstractSpinBox:hover, QComboBox:hover { border-color: #8D9BBA; }
QLineEdit:focus, QAbstractSpinBox:focus, QTextEdit:focus, QPlainTextEdit:focus, QComboBox:focus {
    border-color: #354E84;
}
QLineEdit:disabled, QAbstractSpinBox:disabled, QComboBox:disabled {
    background: #F3F5F9;
    border-color: #D5DCE8;
}
QComboBox {
    background: white;
    border: 1px solid #B7C2D6;
    border-radius: 3px;
    padding: 3px 22px 3px 6px;
    min-height: 16px;
}
QComboBox::drop-down {
    subcontrol-origin: padding;
    subcontrol-position: center right;
    width: 20px;
    border: none;
}
QComboBox::down-arrow { image: url(%CHEVRON%); width: 10px; height: 10px; }
QComboBox QAbstractItemView {
    background: white;
    border: 1px solid #A5B4CD;
    outline: 0;
}
QListView, QTreeView, QTableView {
    background: white;
    alternate-background-color: #F6F8FB;
    border: 1px solid #C9D3E3;
    selection-background-color: #DCE4F2;
    selection-color: #1B2A47;
    outline: 0;
}
QHeaderView::section {
    background: #EEF2F8;
    color: #29447D;
    font-weight: bold;
    border: none;
    border-right: 1px solid #D5DCE8;
    border-bottom: 1px solid #C9D3E3;
    padding: 4px 6px;
}
QTabWidget::pane {
    background: white;
    border: 1px solid #C9D3E3;
    top: -1px;
}
QTabBar::tab {
    background: #EEF2F8;
    color: #354E84;
    border: 1px solid #C9D3E3;
    border-bottom: none;
    border-top-left-radius: 4px;
    border-top-right-radius: 4px;
    padding: 5px 14px;
    margin-right: 2px;
}
QTabBar::tab:hover:!selected { background: #E2E8F2; }
QTabBar::tab:selected {
    background: white;
    color: #29447D;
    border-color: #A5B4CD;
    border-top: 2px solid #354E84;
}
QTabBar::tab:disabled { color: #A7B0C0; }
QCheckBox { spacing: 6px; }
QCheckBox::indicator {
    width: 13px;
    height: 13px;
    border: 1px solid #8D9BBA;
    border-radius: 2px;
    background: white;
}
QCheckBox::indicator:hover { border-color: #354E84; }
QCheckBox::indicator:checked {
    background: #354E84;
    border-color: #29447D;
    image: url(%CHECK%);
}
QCheckBox::indicator:disabled { background: #F3F5F9; border-color: #D5DCE8; }
QCheckBox::indicator:checked:disabled { background: #C3CCDB; border-color: #C3CCDB; }
QScrollBar:vertical { background: #F3F5F9; width: 12px; margin: 0; }
QScrollBar:horizontal { background: #F3F5F9; height: 12px; margin: 0; }
QScrollBar::handle { background: #C3CCDB; border-radius: 4px; margin: 2px; }
QScrollBar::handle:hover { background: #8D9BBA; }
QScrollBar::handle:vertical { min-height: 24px; }
QScrollBar::handle:horizontal { min-width: 24px; }
QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; }
QScrollBar::add-page, QScrollBar::sub-page { background: none; }
QMenu {
    background: white;
    border: 1px solid #A5B4CD;
    padding: 4px 0;
}
QMenu::item { padding: 5px 28px 5px 18px; }
QMenu::item:selected { background: #DCE4F2; color: #1B2A47; }
QMenu::item:disabled { color: #A7B0C0; }
QMenu::separator { height: 1px; background: #E1E6EF; margin: 4px 8px; }
QToolTip {
    background: white;
    color: #1B2A47;
    border: 1px solid #A5B4CD;
    padding: 4px;
}
)";

} // namespace

QString StyleSheet()
{
    // Built on the first call and kept for the program's life, so every window gets the same
    // string and the artwork paths are looked up once; both markers are plain text replacements,
    // and a marker that is not in the template leaves the sheet as it is.
    static const QString sheet
        = QString::fromLatin1(kStyleTemplate)
              .replace(QStringLiteral("%CHEVRON%"), ArtworkPath(QStringLiteral("chevron-down.svg")))
              .replace(QStringLiteral("%CHECK%"), ArtworkPath(QStringLiteral("check.svg")));
    return sheet;
}

void ApplyLook(QWidget* window)
{
    // A null window is ignored. setStyleSheet replaces any sheet the window already had, and Qt
    // applies it to all of the window's children.
    if (window)
        window->setStyleSheet(StyleSheet());
}

} // namespace Look
