#pragma once

// One privacy setting of one network: the value of the saved policy (stored), the value
// last read from the site (site) and the value the agent wants on the site (policy).

#include <QString>

#include <cstdint>

namespace pugi {
class xml_document;
}

namespace Settings {

// A colour as the settings editor's controls take it: 0x00BBGGRR.
using COLORREF = std::uint32_t;

inline constexpr COLORREF kColorSame = 0x208000; // green: the site shows what is wanted
inline constexpr COLORREF kColorSiteNarrower = 0x0000A0; // red: the site is more restrictive
inline constexpr COLORREF kColorSiteWider = 0xA04000; // blue: the site is less restrictive
inline constexpr COLORREF kColorUnknown = 0; // black: the values cannot be compared

// The operations every property offers, in the order of their slots. Values cross this
// interface as int; each kind keeps its own value type behind it.
//
// The kind-independent description of the property (its element name, write-only flag and
// the texts the editor fills in) lives here too, so that code holding an IProperty* (reports,
// alert statistics) can read it without knowing the kind.
struct IProperty {
    virtual bool DiffersFromSite() const = 0;
    virtual bool MatchesStored() const = 0;
    virtual bool IsViolation() const = 0;
    virtual bool LoadStored(const pugi::xml_document& document, const QString& section, const QString& name) = 0;
    virtual bool LoadPolicy(const pugi::xml_document& document, const QString& section, const QString& name) = 0;
    virtual bool Save(pugi::xml_document& document, const QString& section, const QString& name) const = 0;
    virtual void Reset() = 0;
    virtual void RevertToStored() = 0;
    virtual void TakeSiteValue() = 0;
    virtual void AcceptPolicy() = 0;
    virtual bool IsSameAs(const IProperty& other) const = 0;
    virtual bool IsDefined() const = 0;
    virtual QString SiteText() const = 0;
    virtual QString PolicyText() const = 0;
    virtual QString StoredText() const = 0;
    virtual int GetValue() const = 0;
    virtual void SetValue(int value) = 0;
    virtual ~IProperty() = default;
    // Null pointers count as values that cannot be compared (black).
    virtual COLORREF CompareColor(const int* wanted, const int* site) const = 0;

    QString m_name;
    int m_writeOnly = 0;
    QString m_label;
    QString m_group;
    QString m_page;
    QString m_network;
};

// Implemented by the editor's controls: the property a control is bound to.
struct IPropertyOwner {
    virtual IProperty* GetProperty() = 0;

protected:
    ~IPropertyOwner() = default;
};

} // namespace Settings
