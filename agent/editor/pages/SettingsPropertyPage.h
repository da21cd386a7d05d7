#pragma once

// One page of the settings editor. Every page works directly on the settings object (see
// EditorContext): it keeps no values of its own, so a page rebuilt by a layout switch shows what
// other pages changed.

#include "agent/editor/pages/EditorContext.h"
#include "common/HelpLinks.h"

#include <QString>
#include <QWidget>

#include <memory>
#include <vector>

class QScrollArea;

namespace Settings {

class CColorsDlg;
class CGroupHelp;

class CSettingsPropertyPage : public QWidget {
    Q_OBJECT
public:
    // templateId: the page's template number with or without the colour legend (the caller
    // picks by whether the site values are known); withLegend: whether the legend is shown.
    CSettingsPropertyPage(
        const QString& caption, int templateId, bool withLegend, EditorContext& context, QWidget* parent = nullptr);

    QString Caption() const { return m_caption; }
    int TemplateId() const { return m_templateId; }
    bool HasLegend() const { return m_withLegend; }
    EditorContext& Context() const { return m_context; }
    // The network whose name fills "[ORGNAME]": the one the page was built for, else the
    // current account's.
    QString Network() const;
    void SetNetwork(const QString& network) { m_network = network; }
    // The colour legend; null when the page has none.
    CColorsDlg* Legend() const { return m_legend; }

    // The page becomes the visible one.
    virtual void OnSetActive();
    // OK was pressed and the page has been shown: store what the page keeps outside the
    // settings object (the scheduling page's schedule).
    virtual void OnApply() { }

    // Opens the help page registered for a control; false when it has none or no browser
    // started.
    bool OpenHelp(int controlId) const { return m_help.OpenHelp(controlId); }
    const CHelpSupportManager& Help() const { return m_help; }

protected:
    // The area the subclass builds its controls into; it scrolls when the page is too short
    // for it. The legend stays below it, outside the scrolled part.
    QWidget* Body() const { return m_body; }
    // Call at the end of the subclass's constructor: bold group titles, placeholders, the
    // legend at the bottom when the page has one.
    void FinishPage();
    // Registers the help page of a group box that shows a help marker; a click on the marker
    // opens it.
    void AddGroupHelp(CGroupHelp* group, int controlId, const QString& address);
    bool OpenAddress(const QString& address) const { return m_help.OpenAddress(address); }

    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // The legend spans the page's width at its bottom, 7 pixels above the edge.
    void PlaceLegend();

    QString m_caption;
    int m_templateId;
    bool m_withLegend;
    EditorContext& m_context;
    QString m_network;
    CHelpSupportManager m_help;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_body = nullptr;
    CColorsDlg* m_legend = nullptr;
};

using PageList = std::vector<CSettingsPropertyPage*>;

// The pages of a network's customized layout, in order, without the switch tab and the
// scheduling page; parent owns them. Empty for an unknown network.
PageList CreateNetworkPages(const QString& network, EditorContext& context, QWidget* parent);
// The Privacy Level page; it emits levelChosen(presetId) when a level button is clicked.
CSettingsPropertyPage* CreateBasicPage(const QString& network, EditorContext& context, QWidget* parent);
// The "Admin" page: the account's schedule.
CSettingsPropertyPage* CreateSchedulingPage(EditorContext& context, QWidget* parent);

} // namespace Settings
