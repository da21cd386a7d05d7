#pragma once

// What the browser host benchmarks share: a private registry root and runtime folder with the
// host of the build folder registered in it (so that a run disturbs nothing of the user's), a
// loopback web server for the pages a benchmark adds, and a wait for a host's first complete
// document.

#include "browserhost/HostRegistration.h"
#include "browserhost/IBrowserHost.h"
#include "platform/registry/Registry.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <httplib.h>

#include <string>
#include <thread>

namespace BrowserBench {

class CHostBenchFixture {
public:
    CHostBenchFixture()
    {
        for (const char* sub : { "system", "data", "run", "state", "config", "cache" }) {
            QDir().mkpath(m_dir.path() + QLatin1Char('/') + QLatin1String(sub));
            QFile::setPermissions(m_dir.path() + QLatin1Char('/') + QLatin1String(sub),
                QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        qputenv("LUMIVEIL_SYSTEM_ROOT", (m_dir.path() + "/system").toLocal8Bit());
        qputenv("XDG_DATA_HOME", (m_dir.path() + "/data").toLocal8Bit());
        qputenv("XDG_RUNTIME_DIR", (m_dir.path() + "/run").toLocal8Bit());
        qputenv("XDG_STATE_HOME", (m_dir.path() + "/state").toLocal8Bit());
        Platform::RegistryResetForTesting();
        const QString bin = QString::fromLocal8Bit(qgetenv("LUMIVEIL_BUILD_BIN"));
        BrowserHost::RegisterHost(
            (bin.isEmpty() ? QCoreApplication::applicationDirPath() : bin) + QStringLiteral("/LumiveilQuery"));
        m_port = m_server.bind_to_any_port("127.0.0.1");
    }
    ~CHostBenchFixture()
    {
        m_server.stop();
        if (m_thread.joinable())
            m_thread.join();
    }
    // Pages are added before Serve.
    void Add(const char* path, std::string html)
    {
        m_server.Get(path, [html = std::move(html)](const httplib::Request&, httplib::Response& res) {
            res.set_content(html, "text/html");
        });
    }
    void Serve()
    {
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
    }
    QString Url(const char* path) const { return QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(path); }

private:
    QTemporaryDir m_dir;
    httplib::Server m_server;
    std::thread m_thread;
    int m_port = 0;
};

// The host's document once complete (polled as the engine's tick does); null after 30 s.
inline Platform::Com::ComPtr<Platform::Com::IDispatch> FirstDocument(BrowserHost::IBrowserHost* host)
{
    Platform::Com::ComPtr<Platform::Com::IDispatch> document;
    QElapsedTimer timer;
    timer.start();
    while (Platform::Com::FAILED(host->GetDocument(&document)) && timer.elapsed() < 30000) { }
    return document;
}

} // namespace BrowserBench
