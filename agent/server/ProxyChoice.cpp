#include "agent/server/ProxyChoice.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QStringList>
#include <QUrl>

namespace {

// The system setting's length limit on Windows (INTERNET_MAX_URL_LENGTH + 1).
constexpr qsizetype kMaxProxySettingChars = 2085;
constexpr int kDefaultProxyPort = 80;
// gsettings answers at once; a desktop whose settings daemon hangs must not hold the query.
constexpr int kGsettingsMs = 2000;

QStringList CurrentDesktops()
{
    return qEnvironmentVariable("XDG_CURRENT_DESKTOP").split(QLatin1Char(':'), Qt::SkipEmptyParts);
}

bool AnyDesktopIs(const QStringList& desktops, std::initializer_list<const char*> names)
{
    for (const QString& desktop : desktops) {
        for (const char* name : names) {
            if (desktop.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
                return true;
        }
    }
    return false;
}

QString ConfigFolder()
{
    const QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    // As the base directory rules say, a relative value is ignored.
    if (!config.isEmpty() && QDir::isAbsolutePath(config))
        return config;
    return QDir::homePath() + QStringLiteral("/.config");
}

// The values of one [group] of a KDE configuration file ("key=value" lines; a localised or
// flagged key, "key[$e]", is read under its plain name).
QMap<QString, QString> KdeGroup(const QString& path, const QString& group)
{
    QMap<QString, QString> values;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return values;
    bool inGroup = false;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            inGroup = line == QLatin1Char('[') + group + QLatin1Char(']');
            continue;
        }
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (!inGroup || equals <= 0 || line.startsWith(QLatin1Char('#')))
            continue;
        QString key = line.left(equals).trimmed();
        key = key.left(key.indexOf(QLatin1Char('[')) >= 0 ? key.indexOf(QLatin1Char('[')) : key.size());
        values.insert(key, line.mid(equals + 1).trimmed());
    }
    return values;
}

// KDE's manual proxy: [Proxy Settings] ProxyType=1 and httpProxy, written "http://host:port" or,
// by older versions, "http://host port".
bool KdeProxy(CProxyAddress* address)
{
    const QMap<QString, QString> settings
        = KdeGroup(ConfigFolder() + QStringLiteral("/kioslaverc"), QStringLiteral("Proxy Settings"));
    if (settings.value(QStringLiteral("ProxyType")) != QLatin1String("1"))
        return false;
    QString text = settings.value(QStringLiteral("httpProxy"));
    const qsizetype space = text.lastIndexOf(QLatin1Char(' '));
    if (space > 0)
        text = text.left(space).trimmed() + QLatin1Char(':') + text.mid(space + 1).trimmed();
    return ParseProxyAddress(text, address);
}

// One GNOME setting as gsettings prints it (a string in single quotes, or a number); empty when
// gsettings is missing or fails.
QString GnomeSetting(const QString& schema, const QString& key)
{
    QProcess gsettings;
    gsettings.start(QStringLiteral("gsettings"), { QStringLiteral("get"), schema, key });
    if (!gsettings.waitForFinished(kGsettingsMs)) {
        gsettings.kill();
        gsettings.waitForFinished(kGsettingsMs);
        return QString();
    }
    if (gsettings.exitStatus() != QProcess::NormalExit || gsettings.exitCode() != 0)
        return QString();
    QString value = QString::fromUtf8(gsettings.readAllStandardOutput()).trimmed();
    if (value.size() >= 2 && value.startsWith(QLatin1Char('\'')) && value.endsWith(QLatin1Char('\'')))
        value = value.mid(1, value.size() - 2);
    return value;
}

bool GnomeProxy(CProxyAddress* address)
{
    if (GnomeSetting(QStringLiteral("org.gnome.system.proxy"), QStringLiteral("mode")) != QLatin1String("manual"))
        return false;
    const QString host = GnomeSetting(QStringLiteral("org.gnome.system.proxy.http"), QStringLiteral("host"));
    bool numeric = false;
    const int port
        = GnomeSetting(QStringLiteral("org.gnome.system.proxy.http"), QStringLiteral("port")).toInt(&numeric);
    // The address goes through the one parser, so a host holding a port or a path is refused alike.
    if (host.isEmpty() || host.contains(QLatin1Char(':')) || host.contains(QLatin1Char('/')))
        return false;
    return ParseProxyAddress(numeric && port > 0 ? host + QLatin1Char(':') + QString::number(port) : host, address);
}

} // namespace

bool ParseProxyAddress(const QString& text, CProxyAddress* address)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty() || trimmed.size() > kMaxProxySettingChars)
        return false;
    // Without a scheme the text is "host[:port]"; QUrl would read "host:" as a scheme.
    const QString withScheme = trimmed.contains(QStringLiteral("://")) ? trimmed : QStringLiteral("http://") + trimmed;
    const QUrl url(withScheme, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return false;
    address->host = url.host();
    address->port = url.port(kDefaultProxyPort);
    return true;
}

bool SystemProxy(CProxyAddress* address)
{
    for (const char* name : { "http_proxy", "HTTP_PROXY" }) {
        const QString value = qEnvironmentVariable(name);
        if (!value.trimmed().isEmpty())
            return ParseProxyAddress(value, address);
    }
    return DesktopProxy(address);
}

bool DesktopProxy(CProxyAddress* address)
{
    const QStringList desktops = CurrentDesktops();
    if (AnyDesktopIs(desktops, { "KDE" }))
        return KdeProxy(address);
    if (AnyDesktopIs(desktops, { "GNOME", "Unity", "Budgie", "X-Cinnamon", "Pantheon" }))
        return GnomeProxy(address);
    return false;
}
