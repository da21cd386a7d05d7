#pragma once

#include <QByteArray>
#include <QString>

namespace Sandbox {

// The files built into the program (page script, style sheet, images), so that the sandbox
// runs from the build folder alone. Empty when there is no such resource.
QByteArray builtInResource(const QString& name);
// The content type a page may be served a resource as, by its name's suffix (script, style
// sheet, image); null for any other name.
const char* resourceContentType(const QString& name);

} // namespace Sandbox
