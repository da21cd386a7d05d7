#include "sandbox/Resources.h"

#include <QFile>

#include <mutex>

// The resource file lives in a static library, so its registration must be pulled in by name.
static void initSandboxResources()
{
    Q_INIT_RESOURCE(sandbox);
}

namespace Sandbox {

QByteArray builtInResource(const QString& name)
{
    static std::once_flag once;
    std::call_once(once, initSandboxResources);
    if (name.contains(QLatin1String("..")) || name.contains(QLatin1Char('/')))
        return {};
    QFile file(QStringLiteral(":/sandbox/") + name);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

} // namespace Sandbox
