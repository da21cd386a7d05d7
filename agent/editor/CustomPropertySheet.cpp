/*
 * Builds a property sheet from a tab bar over a stacked widget, with m_pages, the tabs and the
 * stack kept at the same indexes. A click on a tab goes through OnTabChanged, which asks
 * PageMayActivate before Activate, while SetActivePage changes the tab with its signals blocked
 * and activates the page directly. Activate shows the page, records it in m_shown and calls
 * OnPageActivated. OK and Cancel reach the virtual OnOk and OnCancel, so subclasses decide what
 * closing does.
 */
#include "agent/editor/CustomPropertySheet.h"

#include "agent/editor/look/ControlIds.h"
#include "agent/editor/look/CustomControls.h"

#include <QHBoxLayout>
#include <QSignalBlocker>
#include <QSpacerItem>
#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

namespace Settings {

namespace {

// The window ends this far below the button row.
constexpr int kBottomMargin = 7;
constexpr int kSideMargin = 7;

} // namespace

CCustomPropertySheet::CCustomPropertySheet(QWidget* parent)
    : Look::CCustomDlg(parent)
{
    auto* column = new QVBoxLayout(Body());
    column->setContentsMargins(kSideMargin, kSideMargin, kSideMargin, kBottomMargin);
    column->setSpacing(0);

    m_tabs = new QTabBar(Body());
    m_tabs->setExpanding(false);
    m_tabs->setDrawBase(true);
    // Every tab stays in sight, as on a property sheet: the sheet is as wide as its tabs need
    // (Facebook and Google+ have eight) instead of hiding some behind scroll arrows.
    m_tabs->setUsesScrollButtons(false);
    Look::SetControlId(m_tabs, kTabControlId, tr("Pages"));
    column->addWidget(m_tabs);

    m_stack = new QStackedWidget(Body());
    m_stack->setObjectName(QStringLiteral("sheetPages"));
    m_stack->setFrameShape(QFrame::StyledPanel);
    // Every page gets the room of the largest one, as a property sheet gives it: the Privacy
    // Level page and the longest settings pages then show without scrolling on a laptop screen.
    m_stack->setMinimumSize(680, 540);
    column->addWidget(m_stack, 1);
    // The gap between the pages and the button row equals the bottom margin.
    column->addSpacing(kBottomMargin);

    m_buttonRow = new QHBoxLayout;
    m_buttonRow->setSpacing(0);
    m_buttonRow->addStretch(1);
    m_ok = new Look::CCustomButton(tr("OK"), Body());
    Look::SetControlId(m_ok, kOkId);
    m_ok->setDefault(true);
    m_buttonRow->addWidget(m_ok);
    // The spacer starts at zero width; SetOkCancelGap widens it later.
    m_okCancelGap = new QSpacerItem(0, 0, QSizePolicy::Fixed, QSizePolicy::Minimum);
    m_buttonRow->addSpacerItem(m_okCancelGap);
    m_cancel = new Look::CCustomButton(tr("Cancel"), Body());
    Look::SetControlId(m_cancel, kCancelId);
    m_buttonRow->addWidget(m_cancel);
    m_apply = new Look::CCustomButton(tr("Apply"), Body());
    Look::SetControlId(m_apply, kApplyId);
    m_buttonRow->addWidget(m_apply);
    column->addLayout(m_buttonRow);

    connect(m_tabs, &QTabBar::currentChanged, this, &CCustomPropertySheet::OnTabChanged);
    // The lambdas call the virtual methods, so a subclass's override runs.
    connect(m_ok, &QPushButton::clicked, this, [this] { OnOk(); });
    connect(m_cancel, &QPushButton::clicked, this, [this] { OnCancel(); });
}

CCustomPropertySheet::~CCustomPropertySheet() = default;

void CCustomPropertySheet::AddPage(QWidget* page, const QString& caption)
{
    // A null page or one that is already in the sheet is ignored, so no page gets two tabs.
    if (!page || m_pages.contains(page))
        return;
    // With signals blocked, the tab that addTab selects when it adds the first tab does not
    // activate that page; m_active stays null until a page is activated.
    const QSignalBlocker blockTabs(m_tabs);
    m_pages.append(page);
    m_stack->addWidget(page);
    m_tabs->addTab(caption);
    if (m_active)
        m_tabs->setCurrentIndex(PageIndex(m_active));
}

void CCustomPropertySheet::RemovePage(QWidget* page)
{
    const int index = PageIndex(page);
    if (index < 0)
        return;
    const QSignalBlocker blockTabs(m_tabs);
    // Removing from all three at the same index keeps their indexes aligned.
    m_pages.removeAt(index);
    m_tabs->removeTab(index);
    m_stack->removeWidget(page);
    page->hide();
    if (m_active == page)
        m_active = nullptr;
    else if (m_active)
        m_tabs->setCurrentIndex(PageIndex(m_active));
}

bool CCustomPropertySheet::SetActivePage(QWidget* page)
{
    const int index = PageIndex(page);
    if (index < 0)
        return false;
    {
        // The blocker keeps OnTabChanged from running, so PageMayActivate is not asked.
        const QSignalBlocker blockTabs(m_tabs);
        m_tabs->setCurrentIndex(index);
    }
    Activate(page);
    return true;
}

QWidget* CCustomPropertySheet::Page(int index) const
{
    // An index out of range gives null; OnTabChanged relies on this for -1, when no tab is
    // current.
    return index >= 0 && index < m_pages.size() ? m_pages.at(index) : nullptr;
}

void CCustomPropertySheet::RecalcPageSize()
{
    m_stack->updateGeometry();
    // The window is refitted only while shown.
    if (isVisible())
        adjustSize();
}

bool CCustomPropertySheet::PageMayActivate(QWidget*)
{
    return true;
}

void CCustomPropertySheet::OnPageActivated(QWidget*) { }

void CCustomPropertySheet::OnOk()
{
    accept();
}

void CCustomPropertySheet::OnCancel()
{
    reject();
}

void CCustomPropertySheet::InsertBeforeOk(QWidget* widget, int gapAfter)
{
    // A worked case: with OK at index 1, after the stretch, the widget goes to index 1, the gap to
    // 2, and OK moves to 3.
    const int okIndex = m_buttonRow->indexOf(m_ok);
    m_buttonRow->insertWidget(okIndex, widget, 0, Qt::AlignVCenter);
    m_buttonRow->insertSpacing(okIndex + 1, gapAfter);
}

void CCustomPropertySheet::SetOkCancelGap(int pixels)
{
    m_okCancelGap->changeSize(pixels, 0, QSizePolicy::Fixed, QSizePolicy::Minimum);
    // changeSize alone does not tell the layout about the new width, so it is invalidated.
    m_buttonRow->invalidate();
}

void CCustomPropertySheet::OnTabChanged(int index)
{
    QWidget* page = Page(index);
    if (!page || page == m_active)
        return;
    if (!PageMayActivate(page)) {
        // The tab refused: the previous page's tab stays selected.
        const QSignalBlocker blockTabs(m_tabs);
        // The previous tab is selected again with signals blocked, so this does not re-enter
        // OnTabChanged; with no active page the selection is cleared.
        m_tabs->setCurrentIndex(m_active ? PageIndex(m_active) : -1);
        return;
    }
    Activate(page);
}

void CCustomPropertySheet::Activate(QWidget* page)
{
    m_stack->setCurrentWidget(page);
    m_active = page;
    // m_shown only grows; removing a page does not take it out.
    m_shown.insert(page);
    OnPageActivated(page);
}

} // namespace Settings
