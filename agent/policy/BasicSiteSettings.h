#pragma once

#include "agent/policy/Property.h"

#include <QString>

#include <map>
#include <string_view>

namespace Settings {

// Orders property names by their UTF-16 code units, the order every walk over a network's
// properties follows (so "EWhoCanSeePhoto" comes before "FActivityBroadcast").
struct Utf16Less {
    bool operator()(const QString& a, const QString& b) const
    {
        return std::u16string_view(reinterpret_cast<const char16_t*>(a.utf16()), a.size())
            < std::u16string_view(reinterpret_cast<const char16_t*>(b.utf16()), b.size());
    }
};

// Name -> property of one network; the properties are members of the network's object.
using PropertyMap = std::map<QString, IProperty*, Utf16Less>;

// The properties of one network's settings, registered by name. Not copyable: the map points
// into the object's own members.
class CBasicSiteSettings {
public:
    virtual ~CBasicSiteSettings() = default;
    CBasicSiteSettings(const CBasicSiteSettings&) = delete;
    CBasicSiteSettings& operator=(const CBasicSiteSettings&) = delete;

    // Resets every property (stored, site and policy values).
    virtual void Reset();

    const PropertyMap& Properties() const { return m_properties; }
    // The property of that element name; null for a name the network does not know.
    IProperty* Find(const QString& name) const;

protected:
    CBasicSiteSettings() = default;

    // Names the property and registers it; properties are registered in their network's
    // order, each under its own name exactly once.
    void Add(IProperty& property, const char* name, int writeOnly = 0);

private:
    PropertyMap m_properties;
};

} // namespace Settings
