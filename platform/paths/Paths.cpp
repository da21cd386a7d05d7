#include "platform/paths/Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdlib>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Platform {

namespace {

QString environmentValue(const char* name)
{
    const char* value = std::getenv(name);
    return value ? QFile::decodeName(value) : QString();
}

// An XDG root: the variable when it holds an absolute path, else the default below home.
QString xdgRoot(const char* variable, const char* defaultBelowHome)
{
    const QString value = environmentValue(variable);
    if (!value.isEmpty() && QDir::isAbsolutePath(value))
        return QDir::cleanPath(value);
    QString home = environmentValue("HOME");
    if (home.isEmpty() || !QDir::isAbsolutePath(home)) {
        // No usable HOME (a service started without one): the account's home folder.
        passwd entry {};
        passwd* found = nullptr;
        char buffer[4096];
        if (::getpwuid_r(::getuid(), &entry, buffer, sizeof buffer, &found) != 0 || !found || !found->pw_dir)
            return {};
        home = QFile::decodeName(found->pw_dir);
        if (!QDir::isAbsolutePath(home))
            return {};
    }
    return QDir::cleanPath(home + QLatin1Char('/') + QLatin1String(defaultBelowHome));
}

QString madeOrEmpty(const QString& path)
{
    return !path.isEmpty() && MakeFolder(path) ? path : QString();
}

// A folder only this user can use: not a link, owned by the user, no access for others.
bool isPrivateFolder(const QByteArray& path)
{
    struct stat st { };
    return ::lstat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid()
        && (st.st_mode & 077) == 0;
}

} // namespace

bool MakeFolder(const QString& path, unsigned mode)
{
    if (path.isEmpty() || !QDir::isAbsolutePath(path))
        return false;
    const QString clean = QDir::cleanPath(path);
    // Walk down from the root so that every missing parent gets the same mode.
    qsizetype next = 1;
    while (true) {
        const qsizetype slash = clean.indexOf(QLatin1Char('/'), next);
        const QString prefix = slash < 0 ? clean : clean.left(slash);
        const QByteArray native = QFile::encodeName(prefix);
        if (!native.isEmpty() && native != "/" && ::mkdir(native.constData(), static_cast<mode_t>(mode)) != 0) {
            struct stat st { };
            if (errno != EEXIST || ::stat(native.constData(), &st) != 0 || !S_ISDIR(st.st_mode))
                return false;
        }
        if (slash < 0)
            return true;
        next = slash + 1;
    }
}

QString VantorelDataFolder()
{
    const QString root = xdgRoot("XDG_DATA_HOME", ".local/share");
    return root.isEmpty() ? QString() : madeOrEmpty(root + QStringLiteral("/Vantorel"));
}

QString DataFolder()
{
    const QString maker = VantorelDataFolder();
    return maker.isEmpty() ? QString() : madeOrEmpty(maker + QStringLiteral("/Lumiveil"));
}

QString ReportsFolder()
{
    const QString data = DataFolder();
    return data.isEmpty() ? QString() : madeOrEmpty(data + QStringLiteral("/Reports"));
}

QString CsvLogFolder()
{
    const QString root = xdgRoot("XDG_STATE_HOME", ".local/state");
    return root.isEmpty() ? QString() : madeOrEmpty(root + QStringLiteral("/LumiveilLog"));
}

QString RuntimeFolder()
{
    const QString value = environmentValue("XDG_RUNTIME_DIR");
    if (!value.isEmpty() && QDir::isAbsolutePath(value))
        return madeOrEmpty(QDir::cleanPath(value));

    // The shared temporary folder: another user may have planted the name first, so the
    // folder is used only when it is ours and closed to others.
    const QString fallback = QDir::cleanPath(QDir::tempPath()) + QStringLiteral("/lumiveil-runtime-%1").arg(::getuid());
    const QByteArray native = QFile::encodeName(fallback);
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
        return {};
    return isPrivateFolder(native) ? fallback : QString();
}

QString InstallFolder()
{
    const QString value = environmentValue("LUMIVEIL_INSTALL_DIR");
    if (!value.isEmpty())
        return QDir::cleanPath(QDir(value).absolutePath());
    const QString program = ExecutablePath();
    return program.isEmpty() ? QString() : QFileInfo(program).absolutePath();
}

QString ExecutablePath()
{
    return QFile::symLinkTarget(QStringLiteral("/proc/self/exe"));
}

} // namespace Platform
