#pragma once

// The pattern of LinkedIn's plain-form settings pages: open the setting's page, synchronise its
// controls (check boxes, a permission list, a radio group) with the policy in the order given,
// press the page's save control when something changed (or, for the two permission lists, on
// every update: their list reports no change), then wait until the sent form's page has gone.
//
// Each action describes its page once in its constructor:
//
//   CLinkedInSecurity::CLinkedInSecurity(Settings::CLinkedInSettings& settings)
//   {
//       Page(QStringLiteral("/settings/security-v2"));
//       AddCheckBox(QStringLiteral("fullSsl-fullSsl-editSecurity"), &settings.m_FSecureBrowsing);
//       SaveByClass(QStringLiteral("cta"), QStringLiteral("fullSsl-fullSsl-editSecurity"));
//   }
//
// A control that is not found or not ready ends the step with 0: the engine tries again at the
// next tick and, after its step time-out, with a fresh object that loads the page again (the
// controls before it may already have been clicked).

#include "agent/networks/linkedin/LinkedInWebAction.h"

#include "agent/engine/NetworkControls.h"

#include <functional>
#include <map>
#include <vector>

namespace LinkedIn {

class CLinkedInFormAction : public CLinkedInWebAction {
public:
    int Run() override;

    // The synchronising step, then (when saved) the wait step.
    static int FormStep(Mshtml::CDispatchDriver& document, CWebAction* action);
    static int WaitStep(Mshtml::CDispatchDriver& document, CWebAction* action);

protected:
    // One control: Sync's result (0: not found, not ready, or not written), *changed when it
    // clicked.
    using Control = std::function<int(const Mshtml::CDispatchDriver& document, int* changed)>;
    // When the save control is pressed.
    enum class Save { WhenChanged, EveryUpdate };

    void Page(const QString& pathAndQuery) { m_page = pathAndQuery; }
    // The controls, in the order they are synchronised; each also lists its property.
    void AddCheckBox(const QString& id, Settings::CBoolProp* property);
    void AddPermissionList(const QString& id, Settings::CNetworkPermissionProp* property);
    template <typename Prop>
    void AddRadioGroup(std::map<typename Prop::ValueType, QString> ids, Prop* property, int undefined = -1)
    {
        m_properties.push_back(property);
        m_controls.push_back([this, ids, property, undefined](const Mshtml::CDispatchDriver& document, int* changed) {
            Mshtml::CHtmlNetworkRadio<Prop> group(document, ids, undefined);
            return group.Sync(Job(), property, changed);
        });
    }
    // The save control by element id; the wait ends when the document holds no element of that
    // id any more.
    void SaveById(const QString& id, Save when = Save::WhenChanged);
    // The save control by class text (FindByClassInDocument); the wait ends when the element of
    // id goneId has gone.
    void SaveByClass(const QString& cls, const QString& goneId);

    // What the step does when the controls are in sync and changed says whether any was clicked:
    // press the save control and push the wait step (1), or 0 while the save control is missing.
    // The picture dialog overrides it.
    virtual int Saved(const Mshtml::CDispatchDriver& document, bool changed);
    // Whether the sent form's page has gone (the wait step's test).
    virtual bool PageGone(const Mshtml::CDispatchDriver& document);

private:
    QString m_page;
    std::vector<Control> m_controls;
    QString m_saveId;
    QString m_saveClass;
    QString m_goneId;
    Save m_when = Save::WhenChanged;
};

} // namespace LinkedIn
