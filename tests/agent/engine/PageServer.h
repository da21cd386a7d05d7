#pragma once

// A loopback web server (cpp-httplib) for the engine's browser tests, serving pages the test
// puts in, and the browser host set up for the test: registered in the test's private registry
// under a program name of its own (a link to LumiveilQuery), so that the engine's clean-up of
// stray hosts can only ever reach the hosts of this test.

#include <QString>
#include <QStringList>

#include <memory>
#include <string>

namespace EngineTest {

class CPageServer {
public:
    CPageServer();
    ~CPageServer();
    // Serves html at path ("/x").
    void Add(const std::string& path, std::string html);
    // Answers path with a 302 to location.
    void Redirect(const std::string& path, std::string location);
    QString Url(const char* path) const;
    // "http://127.0.0.1:PORT": the server's origin.
    QString Origin() const;
    int Port() const;
    // Every request so far as "METHOD target body" (target: path and query), oldest first.
    QStringList Requests() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m;
};

// Links LumiveilQuery into folder as hostName (and the keeper beside it) and registers that
// link as the BrowserHost server. Returns the link's path, empty on failure.
QString InstallTestHost(const QString& folder, const QString& hostName);

} // namespace EngineTest
