#pragma once

// The generic property: three values of the kind's value type and the operations that only
// copy, compare or store them. A kind supplies its texts (Format, Parse) and its comparison
// rules (IsViolation, CompareColor).

#include "agent/policy/PolicyXml.h"
#include "agent/policy/Property.h"

namespace Settings {

template <typename T> class CPropertyT : public IProperty {
public:
    using ValueType = T;

    // Value type of the kind behind an int that crossed the IProperty interface.
    static T FromInt(int value) { return static_cast<T>(value); }

    bool DiffersFromSite() const override { return m_policy != m_site; }

    bool MatchesStored() const override { return m_policy == m_stored; }

    bool LoadStored(const pugi::xml_document& document, const QString& section, const QString& name) override
    {
        QString text;
        if (!PolicyXml::ReadElementText(document, section, name, &text))
            return false;
        m_stored = Parse(text);
        if (m_writeOnly) {
            m_site = m_stored;
            m_policy = m_stored;
        }
        return true;
    }

    bool LoadPolicy(const pugi::xml_document& document, const QString& section, const QString& name) override
    {
        QString text;
        if (!PolicyXml::ReadElementText(document, section, name, &text))
            return false;
        m_policy = Parse(text);
        return true;
    }

    bool Save(pugi::xml_document& document, const QString& section, const QString& name) const override
    {
        return PolicyXml::AppendElement(document, section, name, Format(IsDefined() ? m_policy : m_stored));
    }

    void Reset() override
    {
        m_stored = m_resetValue;
        m_site = m_resetValue;
        m_policy = m_resetValue;
    }

    void RevertToStored() override { m_policy = m_stored; }
    void TakeSiteValue() override { m_policy = m_site; }
    void AcceptPolicy() override { m_site = m_policy; }

    bool IsSameAs(const IProperty& other) const override
    {
        const auto* same = dynamic_cast<const CPropertyT<T>*>(&other);
        if (!same)
            return false;
        return !(IsDefined() && same->IsDefined() && m_policy != same->m_policy);
    }

    bool IsDefined() const override { return !m_hasUndefined || m_policy != m_undefined; }

    QString SiteText() const override { return Format(m_site); }
    QString PolicyText() const override { return Format(m_policy); }
    QString StoredText() const override { return Format(m_stored); }

    int GetValue() const override { return static_cast<int>(m_policy); }

    // The site value becomes -1: the value the editor set has not been read from the site.
    void SetValue(int value) override
    {
        m_policy = FromInt(value);
        m_site = FromInt(-1);
    }

    // The file text of a value; empty for values without one.
    virtual QString Format(T value) const = 0;
    // A text of a policy file or of a page, after the kind's clean-up; unrecognised texts give
    // the undefined value.
    virtual T Parse(const QString& text) const = 0;

    bool HasUndefinedValue() const { return m_hasUndefined; }
    T UndefinedValue() const { return m_undefined; }

    T m_stored {};
    T m_site {};
    T m_policy {};

protected:
    // A kind with an undefined value starts with it in the site and policy values and resets
    // to it.
    explicit CPropertyT(T undefined)
        : m_site(undefined)
        , m_policy(undefined)
        , m_undefined(undefined)
        , m_resetValue(undefined)
        , m_hasUndefined(true)
    {
    }

    // A kind without an undefined value (yes/no): starts with the initial value, resets to 0.
    CPropertyT(T initial, T resetValue)
        : m_site(initial)
        , m_policy(initial)
        , m_undefined(initial)
        , m_resetValue(resetValue)
        , m_hasUndefined(false)
    {
    }

    CPropertyT(const CPropertyT&) = default;
    CPropertyT& operator=(const CPropertyT&) = default;

    // MatchesStored of the kinds that treat an undefined value on either side as a match.
    bool MatchesStoredOrUndefined() const
    {
        return m_policy == m_undefined || m_stored == m_undefined || m_policy == m_stored;
    }

private:
    T m_undefined;
    T m_resetValue;
    bool m_hasUndefined;
};

} // namespace Settings
