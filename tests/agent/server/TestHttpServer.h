#pragma once

// A small HTTP server on 127.0.0.1 for the transport tests: it answers every request with the
// test's handler and keeps what it received. It also serves as an HTTP proxy: a proxied
// request arrives with the absolute address as its target.

#include <httplib.h>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace LumiveilTest {

struct CRecordedRequest {
    std::string method;
    std::string target; // as sent: a path, or an absolute address through a proxy
    httplib::Headers headers;
    std::string body;

    std::string Header(const std::string& name) const;
    bool HasHeader(const std::string& name) const;
};

class CTestHttpServer {
public:
    using Handler = std::function<void(const CRecordedRequest&, httplib::Response&)>;

    explicit CTestHttpServer(Handler handler);
    ~CTestHttpServer();
    CTestHttpServer(const CTestHttpServer&) = delete;
    CTestHttpServer& operator=(const CTestHttpServer&) = delete;

    int Port() const { return m_port; }
    std::string Address(const std::string& path = "/") const;
    std::vector<CRecordedRequest> Requests() const;
    // Waits until count requests arrived (handler entered); false after timeoutMs.
    bool WaitForRequests(std::size_t count, int timeoutMs) const;

private:
    void Serve(const httplib::Request& request, httplib::Response& response);

    Handler m_handler;
    httplib::Server m_server;
    std::thread m_thread;
    int m_port = 0;
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_arrived;
    std::vector<CRecordedRequest> m_requests;
};

} // namespace LumiveilTest
