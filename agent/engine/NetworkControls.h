#pragma once

// Plain form controls that hold a setting: a check box, a LinkedIn permission drop-down list,
// a radio group, and a hidden input holding "1" or "0". Each follows the synchronisation rule
// of SyncRule.h.

#include "agent/engine/HtmlHelpers.h"
#include "agent/engine/SyncRule.h"

#include "agent/policy/BoolProp.h"
#include "agent/policy/LinkedInPermissionProp.h"

#include <map>

namespace Mshtml {

// A check box by element id. Not a CHtmlHelpers: it only reads and clicks its one element.
class CHtmlNetworkCheckBox {
public:
    CHtmlNetworkCheckBox(const CDispatchDriver& document, const QString& elementId);
    virtual ~CHtmlNetworkCheckBox();

    bool IsFound() const { return bool(m_element); }
    // *changed = 1 when it clicked the box. 0 while the box is missing or not complete.
    int Sync(const Engine::CRunContext& run, Settings::CBoolProp* property, int* changed);

private:
    CDispatchDriver m_element;
};

// A LinkedIn permission list by element id; option values "EVERYONE", "NETWORK",
// "CONNECTIONS", "ME" or "HIDE" (undefined: 4).
class CHtmlNetworkPermission : public CHtmlHelpers {
public:
    CHtmlNetworkPermission(const CDispatchDriver& document, const QString& elementId);
    ~CHtmlNetworkPermission() override;

    bool IsFound() const { return bool(m_element); }
    int Read();
    int Write(int value);
    int Sync(const Engine::CRunContext& run, Settings::CNetworkPermissionProp* property);

private:
    CDispatchDriver m_element;
};

// A radio group: one radio button per value, by element id. Missing any of the ids, the group
// counts as not found. Values are read in ascending order; -1 when none is checked.
//   CHtmlNetworkRadio<Settings::CMessageTypesProp> radio(document, {{MessageTypesIntroductionsInMail, "a"}, ...});
template <typename Prop> class CHtmlNetworkRadio : public CHtmlHelpers {
public:
    using Value = typename Prop::ValueType;

    // undefined: what Read gives when no button is checked, and the policy value that writes
    // nothing (the kind's own undefined value: -1, or 4 for a LinkedIn permission).
    CHtmlNetworkRadio(const CDispatchDriver& document, std::map<Value, QString> ids, int undefined = -1)
        : m_document(document)
        , m_ids(std::move(ids))
        , m_undefined(undefined)
    {
        for (const auto& entry : m_ids) {
            if (!ElementById(entry.second)) {
                m_ids.clear();
                break;
            }
        }
    }

    bool IsFound() const { return !m_ids.empty(); }

    int Read()
    {
        for (const auto& entry : m_ids) {
            const CDispatchDriver element = ElementById(entry.second);
            if (element && GetChecked(element))
                return static_cast<int>(entry.first);
        }
        return m_undefined;
    }

    int Write(Value value)
    {
        const auto it = m_ids.find(value);
        if (it == m_ids.end())
            return 0;
        const CDispatchDriver element = ElementById(it->second);
        if (!element)
            return 0;
        Click(element);
        return WaitFor([&] {
            if (GetChecked(element))
                return true;
            Click(element);
            return false;
        })
            ? 1
            : 0;
    }

    int Sync(const Engine::CRunContext& run, Prop* property, int* changed)
    {
        if (changed)
            *changed = 0;
        CSyncSteps steps;
        steps.found = property && IsFound();
        steps.undefined = m_undefined;
        steps.read = [this] { return Read(); };
        steps.write = [this, changed](int policy) {
            const int done = Write(static_cast<Value>(policy));
            if (done && changed)
                *changed = 1;
            return done;
        };
        // The kind's own violation test (Settings::IsViolation of its value type, found by
        // argument-dependent lookup where the instance is made).
        steps.violates
            = [](int site, int policy) { return IsViolation(static_cast<Value>(site), static_cast<Value>(policy)); };
        return property ? SyncProperty(run, *property, steps) : 0;
    }

private:
    CDispatchDriver ElementById(const QString& id) const
    {
        return m_document.Invoke(QStringLiteral("getElementById"), { id }).toDispatch();
    }

    CDispatchDriver m_document;
    std::map<Value, QString> m_ids;
    int m_undefined;
};

// A yes/no setting kept in a hidden input ("1" or "0") of a form that the page posts, such as
// "autoplay_enabled": an update sets the input and submits its form.
int SyncHiddenFlag(const Engine::CRunContext& run, const CDispatchDriver& input, Settings::CBoolProp* property);

} // namespace Mshtml
