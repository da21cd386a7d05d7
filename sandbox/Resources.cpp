/*
 * Reads files built into the program's Qt resources under :/sandbox/, registering them on first
 * use, and names a content type for a resource by its suffix.
 */
#include "sandbox/Resources.h"

#include <QFile>

#include <mutex>
#include <utility>

// The resource file lives in a static library, so its registration must be pulled in by name.
static void initSandboxResources()
{
    Q_INIT_RESOURCE(sandbox);
}

namespace Sandbox {

QByteArray builtInResource(const QString& name)
{
    static std::once_flag once;
    // call_once runs the registration exactly once, even when several server threads ask at the
    // same time.
    std::call_once(once, initSandboxResources);
    // Refusing ".." and "/" keeps reads to files directly under :/sandbox/; "img/a.png" gives
    // empty.
    if (name.contains(QLatin1String("..")) || name.contains(QLatin1Char('/')))
        return {};
    QFile file(QStringLiteral(":/sandbox/") + name);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

const char* resourceContentType(const QString& name)
{
    static const std::pair<const char*, const char*> kTypes[] = {
        { ".js", "application/javascript; charset=utf-8" },
        { ".css", "text/css; charset=utf-8" },
        { ".png", "image/png" },
    };
    for (const auto& [suffix, type] : kTypes) {
        if (name.endsWith(QLatin1String(suffix)))
            return type;
    }
    return nullptr;
}

} // namespace Sandbox
