#include "TestHttpServer.h"

#include <chrono>

namespace LumiveilTest {

std::string CRecordedRequest::Header(const std::string& name) const
{
    const auto found = headers.find(name);
    return found == headers.end() ? std::string() : found->second;
}

bool CRecordedRequest::HasHeader(const std::string& name) const
{
    return headers.find(name) != headers.end();
}

CTestHttpServer::CTestHttpServer(Handler handler)
    : m_handler(std::move(handler))
{
    const auto serve
        = [this](const httplib::Request& request, httplib::Response& response) { Serve(request, response); };
    m_server.Get(".*", serve);
    m_server.Post(".*", serve);
    m_port = m_server.bind_to_any_port("127.0.0.1");
    m_thread = std::thread([this] { m_server.listen_after_bind(); });
    while (!m_server.is_running())
        std::this_thread::yield();
}

CTestHttpServer::~CTestHttpServer()
{
    m_server.stop();
    if (m_thread.joinable())
        m_thread.join();
}

std::string CTestHttpServer::Address(const std::string& path) const
{
    return "http://127.0.0.1:" + std::to_string(m_port) + path;
}

std::vector<CRecordedRequest> CTestHttpServer::Requests() const
{
    std::lock_guard lock(m_mutex);
    return m_requests;
}

bool CTestHttpServer::WaitForRequests(std::size_t count, int timeoutMs) const
{
    std::unique_lock lock(m_mutex);
    return m_arrived.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return m_requests.size() >= count; });
}

void CTestHttpServer::Serve(const httplib::Request& request, httplib::Response& response)
{
    CRecordedRequest recorded;
    recorded.method = request.method;
    recorded.target = request.target;
    recorded.headers = request.headers;
    recorded.body = request.body;
    {
        std::lock_guard lock(m_mutex);
        m_requests.push_back(recorded);
    }
    m_arrived.notify_all();
    m_handler(recorded, response);
}

} // namespace LumiveilTest
