#pragma once

// The profile's "about" page, /<username>/about?section=<bio|contact-info|living|relationship|
// education>, which the site's own "Edit Profile" link leads to. FacebookProfilePage.cpp draws
// the page, its pagelets and the single entries with their inline editors;
// FacebookProfileLists.cpp draws the lists of entries (employers, colleges, schools, family
// members, places lived) that sit inside some of those pagelets, with their editors.

#include <QJsonObject>
#include <QString>

namespace Sandbox::Facebook {

class Context;

// FacebookProfileLists.cpp: fragments the page places inside its pagelets.
// The employers, colleges and schools, inside "pagelet_edit_eduwork" on section=education.
QString workAndEducationLists(Context& context, const QJsonObject& account);
// The places lived, inside "pagelet_hometown" on section=living.
QString placesLivedList(Context& context, const QJsonObject& account);
// The whole "family-relationships-pagelet" on section=relationship.
QString familyPagelet(Context& context, const QJsonObject& account);

} // namespace Sandbox::Facebook
