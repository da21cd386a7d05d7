#pragma once

// The frame of the agent's property sheets: the custom dialog frame (Look::CCustomDlg) around a
// row of tabs over stacked pages, and a button row (OK, Cancel, Apply) at the bottom.
//
// Pages are plain widgets with a caption; the sheet owns them whether or not they are in the
// sheet at the moment, so a page taken out and put back keeps its controls. A subclass may
// refuse the activation of a page the user clicks (PageMayActivate): the tab then stays
// unselected and the active page stays where it was.

#include "agent/editor/look/CustomDlg.h"

#include <QList>
#include <QSet>
#include <QString>

class QHBoxLayout;
class QSpacerItem;
class QStackedWidget;
class QTabBar;

namespace Look {
class CCustomButton;
}

namespace Settings {

class CCustomPropertySheet : public Look::CCustomDlg {
    Q_OBJECT
public:
    // Control ids of the sheet's own controls (the framework's: IDOK, IDCANCEL, the Apply
    // button and the tab control).
    static constexpr int kOkId = 1;
    static constexpr int kCancelId = 2;
    static constexpr int kApplyId = 12321;
    static constexpr int kTabControlId = 12320;

    explicit CCustomPropertySheet(QWidget* parent = nullptr);
    ~CCustomPropertySheet() override;

    // Appends page with a tab reading caption. The page becomes a child of the sheet.
    void AddPage(QWidget* page, const QString& caption);
    // Takes page out of the sheet; it stays alive and hidden. When it was the active page, no
    // page is active until the caller activates one.
    void RemovePage(QWidget* page);
    // Makes page the active one without asking PageMayActivate (the program's own choice, not
    // a click). False when page is not in the sheet.
    bool SetActivePage(QWidget* page);

    QWidget* ActivePage() const { return m_active; }
    int PageCount() const { return static_cast<int>(m_pages.size()); }
    QWidget* Page(int index) const;
    int PageIndex(const QWidget* page) const { return static_cast<int>(m_pages.indexOf(const_cast<QWidget*>(page))); }
    const QList<QWidget*>& Pages() const { return m_pages; }
    // Whether page has ever been the active page (the pages that OK applies).
    bool WasShown(const QWidget* page) const { return m_shown.contains(page); }
    // The tab bar, for tests and accessibility tools; clicks on it go through PageMayActivate.
    QTabBar* TabBar() const { return m_tabs; }

    Look::CCustomButton* OkButton() const { return m_ok; }
    Look::CCustomButton* CancelButton() const { return m_cancel; }
    Look::CCustomButton* ApplyButton() const { return m_apply; }

    // Fits the window around the largest page after pages were added or removed.
    void RecalcPageSize();

protected:
    // The user asked for page (a tab click or key). False keeps the current page.
    virtual bool PageMayActivate(QWidget* page);
    // page has just become the active one.
    virtual void OnPageActivated(QWidget* page);
    virtual void OnOk();
    virtual void OnCancel();

    // The button row: subclasses put their own controls at its left end (index 0) or before
    // OK (InsertBeforeOk).
    QHBoxLayout* ButtonRow() const { return m_buttonRow; }
    void InsertBeforeOk(QWidget* widget, int gapAfter);
    // The gap between OK and Cancel; 0 while Cancel is hidden, so that OK then ends where
    // Cancel would.
    void SetOkCancelGap(int pixels);

private:
    void OnTabChanged(int index);
    void Activate(QWidget* page);

    QTabBar* m_tabs = nullptr;
    QStackedWidget* m_stack = nullptr;
    QHBoxLayout* m_buttonRow = nullptr;
    QSpacerItem* m_okCancelGap = nullptr;
    Look::CCustomButton* m_ok = nullptr;
    Look::CCustomButton* m_cancel = nullptr;
    Look::CCustomButton* m_apply = nullptr;
    QList<QWidget*> m_pages;
    QSet<const QWidget*> m_shown;
    QWidget* m_active = nullptr;
};

} // namespace Settings
