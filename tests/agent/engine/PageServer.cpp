/*
 * Runs a loopback HTTP server on a thread of its own for tests, answering from tables the test
 * fills in and logging every request. Impl holds the server, its thread and port, and a mutex that
 * guards the page table, the redirect table and the request log. A test may call Add and Redirect
 * while the server runs, and Requests may be read at any time. The constructor binds to a free
 * port before it starts the listening thread, so Port, Origin and Url are valid as soon as
 * construction ends. InstallTestHost links the built host program and its keeper into a folder and
 * registers the link as the host.
 */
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
    mutable std::mutex mutex;
    std::map<std::string, std::string> pages;
    std::map<std::string, std::string> redirects;
    QStringList requests;
};

CPageServer::CPageServer()
    : m(std::make_unique<Impl>())
{
    // One handler serves both GET and POST on every path. The request is logged before the lookup,
    // so redirected and missing paths appear in Requests too. Redirects are checked before pages,
    // so a path in both tables is redirected. Both lookups use the path, while the log records the
    // full target, query included.
    const auto serve = [this](const httplib::Request& request, httplib::Response& response) {
        std::lock_guard lock(m->mutex);
        m->requests << QString::fromStdString(request.method + ' ' + request.target + ' ' + request.body);
        if (const auto redirect = m->redirects.find(request.path); redirect != m->redirects.end()) {
            response.set_redirect(redirect->second);
            return;
        }
        const auto it = m->pages.find(request.path);
        if (it == m->pages.end()) {
            response.status = 404;
            response.set_content("<html><body>missing</body></html>", "text/html");
            return;
        }
        response.set_content(it->second, "text/html");
    };
    m->server.Get(".*", serve);
    m->server.Post(".*", serve);
    // Binding here, before the listening thread starts, fixes the port, so Origin can be built
    // straight after construction.
    m->port = m->server.bind_to_any_port("127.0.0.1");
    m->thread = std::thread([this] { m->server.listen_after_bind(); });
}

// stop makes listen_after_bind return, which lets the join finish; the handler captures this, so
// the thread must end before Impl goes.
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

void CPageServer::Redirect(const std::string& path, std::string location)
{
    std::lock_guard lock(m->mutex);
    m->redirects[path] = std::move(location);
}

QString CPageServer::Url(const char* path) const
{
    return Origin() + QString::fromLatin1(path);
}

QString CPageServer::Origin() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(m->port);
}

int CPageServer::Port() const
{
    return m->port;
}

QStringList CPageServer::Requests() const
{
    std::lock_guard lock(m->mutex);
    return m->requests;
}

// Removes any earlier link first, because QFile::link does not overwrite an existing file. A
// failed keeper link is ignored, and the environment variable points at the keeper in the build
// directory rather than at the link. Returns empty if the host link or its registration fails.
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
