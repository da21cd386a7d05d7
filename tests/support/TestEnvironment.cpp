/*
 * Redirects the product's system root and XDG folders to subfolders of a per-object temporary
 * directory, remembering each variable's previous value so the destructor can restore it,
 * unsetting those that were absent.
 */
#include "support/TestEnvironment.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <sys/stat.h>

namespace LumiveilTest {

namespace {
// Each variable the constructor overrides must appear here, or the destructor leaves it pointing
// into the deleted temporary folder.
const char* const kVariables[] = {
    "LUMIVEIL_SYSTEM_ROOT", "XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR",
};

std::optional<std::string> getenvOpt(const char* name)
{
    const char* value = std::getenv(name);
    // nullopt tells an unset variable apart from one set to an empty string.
    return value ? std::optional<std::string>(value) : std::nullopt;
}
} // namespace

struct TestEnvironment::Saved {
    std::map<std::string, std::optional<std::string>> values;
};

TestEnvironment::TestEnvironment()
    : m_saved(std::make_unique<Saved>())
{
    for (const char* name : kVariables)
        m_saved->values[name] = getenvOpt(name);

    const QString base = m_dir.path();
    const auto make = [&](const char* variable, const QString& sub) {
        const QString path = base + QLatin1Char('/') + sub;
        // Mode 0700 is what the XDG spec demands of the runtime folder; the other folders get it
        // too.
        QDir().mkpath(path);
        ::chmod(path.toLocal8Bit().constData(), 0700);
        ::setenv(variable, path.toLocal8Bit().constData(), 1);
    };
    make("LUMIVEIL_SYSTEM_ROOT", QStringLiteral("system"));
    make("XDG_DATA_HOME", QStringLiteral("data"));
    make("XDG_STATE_HOME", QStringLiteral("state"));
    make("XDG_CONFIG_HOME", QStringLiteral("config"));
    make("XDG_CACHE_HOME", QStringLiteral("cache"));
    make("XDG_RUNTIME_DIR", QStringLiteral("run"));
}

TestEnvironment::~TestEnvironment()
{
    for (const auto& [name, value] : m_saved->values) {
        if (value)
            ::setenv(name.c_str(), value->c_str(), 1);
        else
            ::unsetenv(name.c_str());
    }
}

// Must match the subfolder name the constructor creates.
QString TestEnvironment::systemRoot() const { return root() + QStringLiteral("/system"); }

QString TestEnvironment::runtimeDir() const { return root() + QStringLiteral("/run"); }

QString TestEnvironment::buildBinDir()
{
    if (const char* bin = std::getenv("LUMIVEIL_BUILD_BIN"))
        return QString::fromLocal8Bit(bin);
    return QCoreApplication::applicationDirPath();
}

} // namespace LumiveilTest
