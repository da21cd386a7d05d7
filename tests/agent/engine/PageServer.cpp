#include "PageServer.h"

#include "browserhost/HostRegistration.h"

#include "support/TestEnvironment.h"

#include <QFile>

#include <httplib.h>

#include <map>
#include <mutex>
#include <thread>

namespace EngineTest {

struct CPageServer::Impl {
    httplib::Server server;
    std::thread thread;
    int port = 0;
    std::mutex mutex;
    std::map<std::string, std::string> pages;
};

CPageServer::CPageServer()
    : m(std::make_unique<Impl>())
{
    m->server.Get(".*", [this](const httplib::Request& request, httplib::Response& response) {
        std::lock_guard lock(m->mutex);
        const auto it = m->pages.find(request.path);
        if (it == m->pages.end()) {
            response.status = 404;
            response.set_content("<html><body>missing</body></html>", "text/html");
            return;
        }
        response.set_content(it->second, "text/html");
    });
    m->port = m->server.bind_to_any_port("127.0.0.1");
    m->thread = std::thread([this] { m->server.listen_after_bind(); });
}

CPageServer::~CPageServer()
{
    m->server.stop();
    if (m->thread.joinable())
        m->thread.join();
}

void CPageServer::Add(const std::string& path, std::string html)
{
    std::lock_guard lock(m->mutex);
    m->pages[path] = std::move(html);
}

QString CPageServer::Url(const char* path) const
{
    return QStringLiteral("http://127.0.0.1:%1%2").arg(m->port).arg(QString::fromLatin1(path));
}

QString InstallTestHost(const QString& folder, const QString& hostName)
{
    const QString bin = LumiveilTest::TestEnvironment::buildBinDir();
    const QString link = folder + QLatin1Char('/') + hostName;
    QFile::remove(link);
    if (!QFile::link(bin + QStringLiteral("/LumiveilQuery"), link))
        return {};
    const QString keeper = folder + QStringLiteral("/LumiveilBrowserKeeper");
    QFile::remove(keeper);
    QFile::link(bin + QStringLiteral("/LumiveilBrowserKeeper"), keeper);
    qputenv("LUMIVEIL_BROWSER_KEEPER", (bin + QStringLiteral("/LumiveilBrowserKeeper")).toLocal8Bit());
    if (BrowserHost::RegisterHost(link) != 0)
        return {};
    return link;
}

} // namespace EngineTest
