/*
 * Runs the browser at kChromium headless on a URL with a throwaway profile and returns the page's
 * final document from its standard output. resultOf then pulls the JSON result object out of that
 * document.
 */
#include "ChromiumDump.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <unistd.h>

namespace SandboxTest {

bool hasChromium()
{
    return QFileInfo::exists(QString::fromLatin1(kChromium));
}

QString dumpDom(const QString& url, int timeoutMs, QString* error)
{
    QTemporaryDir profile;
    QStringList args { "--headless=new", "--disable-gpu", "--no-first-run", "--disable-background-networking",
        "--disable-component-update", "--disable-sync", "--user-data-dir=" + profile.path(), "--dump-dom", url };
    // The browser will not start as root with its own sandbox on.
    if (::geteuid() == 0)
        args.prepend("--no-sandbox");
    QProcess chromium;
    chromium.start(QString::fromLatin1(kChromium), args);
    if (!chromium.waitForFinished(timeoutMs)) {
        // Killing and then waiting reaps the process before QProcess is destroyed.
        chromium.kill();
        chromium.waitForFinished(5000);
        *error = QStringLiteral("chromium did not finish");
        return {};
    }
    return QString::fromUtf8(chromium.readAllStandardOutput());
}

QJsonObject resultOf(const QString& dom)
{
    const qsizetype start = dom.indexOf(QLatin1String("<pre id=\"result\">"));
    const qsizetype end = dom.indexOf(QLatin1String("</pre>"), start);
    if (start < 0 || end < 0)
        return {};
    // 17 is the length of the opening tag. With the tag at 10 and </pre> at 40, the JSON is the 13
    // characters starting at 27.
    QString json = dom.mid(start + 17, end - start - 17);
    // &amp; is undone last so that "&amp;lt;" yields "&lt;", not "<".
    json.replace("&lt;", "<").replace("&gt;", ">").replace("&amp;", "&");
    return QJsonDocument::fromJson(json.toUtf8()).object();
}

} // namespace SandboxTest
