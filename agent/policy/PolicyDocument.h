#pragma once

// Policy documents: the XML text that holds one network's wanted values
// (<Policy><General>...</General>[app sections]</Policy>), built from and read into a
// network's properties.

#include "agent/policy/BasicSiteSettings.h"

#include <QString>

#include <pugixml.hpp>

namespace Settings {

class CFacebookSettings;
struct CAppEntry;

inline constexpr char kGeneralSection[] = "General";

// The declaration every saved document begins with.
QString PolicyDeclaration();

// Parses a document text. False (document emptied) when the text is empty, is not XML or
// its root element is not "Policy".
bool ParsePolicyDocument(const QString& text, pugi::xml_document* document);

// The document of the properties' values (the policy value when defined, else the stored
// value), in map order, followed by one section per app entry when facebook is given.
QString BuildPolicyDocument(const CBasicSiteSettings& settings, const CFacebookSettings* facebook);

// LoadStored of every property from "General", and of every app entry with its fall-backs.
void LoadStoredFromDocument(
    const pugi::xml_document& document, CBasicSiteSettings& settings, CFacebookSettings* facebook);
// LoadStored of one app entry from its section, with the fall-backs to "General".
void LoadAppStoredFromDocument(const pugi::xml_document& document, CAppEntry& app);
// LoadPolicy likewise.
void LoadPolicyFromDocument(
    const pugi::xml_document& document, CBasicSiteSettings& settings, CFacebookSettings* facebook);

} // namespace Settings
