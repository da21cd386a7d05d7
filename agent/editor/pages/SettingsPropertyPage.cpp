/*
 * Provides the base for every editor page. The constructor wraps an inner body widget in a
 * frameless, vertically scrolling area inside 7-pixel margins. Subclasses build into Body() and
 * then call FinishPage. FinishPage bolds group titles, creates the colour legend when asked, fills
 * the "[ORGNAME]" placeholders and places the legend. The legend is not in the layout, so
 * PlaceLegend repositions it by hand on every resize, show and activation.
 */
#include "agent/editor/pages/SettingsPropertyPage.h"

#include "agent/editor/controls/PropertyControls.h"
#include "agent/editor/look/Placeholders.h"
#include "agent/editor/pages/GroupHelp.h"
#include "agent/policy/Settings.h"

#include <QGroupBox>
#include <QScrollArea>
#include <QVBoxLayout>

namespace Settings {

namespace {

constexpr int kMargin = 7; // the legend's distance from the page's bottom edge

// Gives every group box a bold copy of the page's font. Qt hands a widget's font down to its
// children, so the controls inside a group first get their weight pinned: an explicit weight
// is not inherited.
void MakeGroupTitlesBold(QWidget* page)
{
    const auto groups = page->findChildren<QGroupBox*>();
    for (QGroupBox* group : groups) {
        const auto children = group->findChildren<QWidget*>();
        for (QWidget* child : children) {
            if (qobject_cast<QGroupBox*>(child))
                continue;
            QFont font = child->font();
            // Setting the weight to its own value marks it as explicit, so the bold set on the
            // group later does not reach this child.
            font.setWeight(font.weight());
            child->setFont(font);
        }
    }
    // Runs only after every child is pinned. Nested group boxes were skipped above, so they are
    // bolded here like the outer ones.
    for (QGroupBox* group : groups) {
        QFont bold = group->font();
        bold.setBold(true);
        group->setFont(bold);
    }
}

} // namespace

CSettingsPropertyPage::CSettingsPropertyPage(
    const QString& caption, int templateId, bool withLegend, EditorContext& context, QWidget* parent)
    : QWidget(parent)
    , m_caption(caption)
    , m_templateId(templateId)
    , m_withLegend(withLegend)
    , m_context(context)
    , m_help(context.urlOpener)
{
    setAccessibleName(caption);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_body = new QWidget;
    m_scroll->setWidget(m_body);
    layout->addWidget(m_scroll);
}

QString CSettingsPropertyPage::Network() const
{
    return m_network.isEmpty() ? m_context.settings.m_orgName : m_network;
}

void CSettingsPropertyPage::FinishPage()
{
    MakeGroupTitlesBold(this);
    if (m_withLegend) {
        m_legend = new CColorsDlg(Network(), this);
        // The scrolled part ends above the legend.
        auto* layout = static_cast<QVBoxLayout*>(this->layout());
        // Widens the bottom margin by the legend's height plus twice kMargin: a 30-pixel legend
        // gives 44. The scroll area then ends 7 pixels above the legend, which sits 7 pixels above
        // the edge.
        layout->setContentsMargins(kMargin, kMargin, kMargin, m_legend->sizeHint().height() + 2 * kMargin);
        m_legend->show();
    }
    Look::ReplacePlaceholders(this, Network());
    PlaceLegend();
}

void CSettingsPropertyPage::AddGroupHelp(CGroupHelp* group, int controlId, const QString& address)
{
    m_help.AddHelp(controlId, address);
    // The control id is captured by value, so each marker opens its own registered page.
    connect(group, &CGroupHelp::helpClicked, this, [this, controlId] { m_help.OpenHelp(controlId); });
}

void CSettingsPropertyPage::OnSetActive()
{
    PlaceLegend();
}

void CSettingsPropertyPage::PlaceLegend()
{
    if (!m_legend)
        return;
    const int height = m_legend->sizeHint().height();
    // For a 400-pixel page with a 30-pixel legend, the legend's top is 400 - 30 - 7 = 363 and its
    // width is the page's width less 14.
    m_legend->setGeometry(kMargin, this->height() - height - kMargin, width() - 2 * kMargin, height);
    m_legend->raise();
}

void CSettingsPropertyPage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    PlaceLegend();
}

void CSettingsPropertyPage::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    PlaceLegend();
}

} // namespace Settings
