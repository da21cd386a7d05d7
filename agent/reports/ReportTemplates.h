#pragma once

// The report templates compiled into the agent: 208 review, 209 update, 210 fragment
// library, 211 login failed (resources ":/reports/<id>").

#include <QString>

namespace Reports {

// The template's text; empty when there is no template of that id.
QString LoadTemplate(int id);

} // namespace Reports
