/*
 * Builds the update settings. DefaultUpdateSettings fills every field from built-in values.
 * LoadUpdateSettings starts from those and replaces a field only when its registry value is
 * present and valid; otherwise the default stays. ParseKey checks the key text, and the download
 * folder comes from the environment unless the registry names one.
 */
#include "service/UpdateSettings.h"

#include "platform/registry/Registry.h"

#include <QDir>
#include <QtGlobal>

namespace Service {

namespace {

// The maker's signing key; its private half is kept off every build machine.
constexpr char kMakerPublicKey[] = "680fd2958530bf744922e629392e65b0d3e960744b36d6b8d5e2540f5c725dad";

QString DefaultDownloadFolder()
{
    // Only the first colon-separated entry counts, and it is used as is, with no subfolder added:
    // "/var/cache/a:/var/cache/b" gives "/var/cache/a".
    const QString systemd = qEnvironmentVariable("CACHE_DIRECTORY");
    if (!systemd.isEmpty() && QDir::isAbsolutePath(systemd.split(QLatin1Char(':')).first()))
        return systemd.split(QLatin1Char(':')).first();
    QString cache = qEnvironmentVariable("XDG_CACHE_HOME");
    // An empty or relative XDG_CACHE_HOME is passed over, just as a relative CACHE_DIRECTORY is,
    // and the home folder's ".cache" is used instead.
    if (cache.isEmpty() || !QDir::isAbsolutePath(cache))
        cache = QDir::homePath() + QStringLiteral("/.cache");
    return cache + QStringLiteral("/lumiveil-updates");
}

QByteArray ParseKey(const QString& text, bool* ok)
{
    // Surrounding blanks are dropped. Characters outside Latin-1 become '?' and so fail the digit
    // test. Exactly 64 hex digits give the 32 key bytes; anything else gives an empty array with
    // *ok false.
    const QByteArray hex = text.trimmed().toLatin1();
    *ok = hex.size() == 64 && !hex.contains('\0')
        && std::all_of(hex.begin(), hex.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); });
    return *ok ? QByteArray::fromHex(hex) : QByteArray();
}

} // namespace

UpdateSettings DefaultUpdateSettings()
{
    UpdateSettings settings;
    bool ok = false;
    settings.publicKey = ParseKey(QString::fromLatin1(kMakerPublicKey), &ok);
    settings.packageName = QStringLiteral("lumiveil");
    settings.installCommand
        = { QStringLiteral("/usr/bin/dpkg"), QStringLiteral("--force-confold"), QStringLiteral("-i") };
    settings.downloadFolder = DefaultDownloadFolder();
    return settings;
}

UpdateSettings LoadUpdateSettings()
{
    UpdateSettings settings = DefaultUpdateSettings();
    Platform::CRegKey key;
    // A key that cannot be opened leaves every default in place, with no warning.
    if (key.Open(
            Platform::HKEY_LOCAL_MACHINE, QStringLiteral("Software\\Vantorel\\Lumiveil\\Update"), Platform::KEY_READ)
        != Platform::ERROR_SUCCESS)
        return settings;
    QString text;
    if (key.QueryStringValue(QStringLiteral("PublicKey"), &text) == Platform::ERROR_SUCCESS && !text.isEmpty()) {
        bool ok = false;
        const QByteArray publicKey = ParseKey(text, &ok);
        if (ok)
            settings.publicKey = publicKey;
        else
            qWarning("update settings: \"PublicKey\" is not 64 hex digits; the built-in key is used");
    }
    if (key.QueryStringValue(QStringLiteral("PackageName"), &text) == Platform::ERROR_SUCCESS
        && !text.trimmed().isEmpty())
        settings.packageName = text.trimmed();
    if (key.QueryStringValue(QStringLiteral("InstallCommand"), &text) == Platform::ERROR_SUCCESS) {
        // The text is split on blanks with empty pieces dropped, so "/usr/bin/dpkg  -i" gives two
        // words. A first word such as "dpkg" is rejected with a warning, while an empty value is
        // passed over silently.
        const QStringList command = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (!command.isEmpty() && QDir::isAbsolutePath(command.first()))
            settings.installCommand = command;
        else if (!text.isEmpty())
            qWarning("update settings: \"InstallCommand\" does not start with an absolute path; the default is used");
    }
    if (key.QueryStringValue(QStringLiteral("DownloadFolder"), &text) == Platform::ERROR_SUCCESS
        && QDir::isAbsolutePath(text))
        settings.downloadFolder = text;
    return settings;
}

} // namespace Service
