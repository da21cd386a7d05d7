#pragma once

#include <QString>

namespace httplib {
struct Request;
struct Response;
} // namespace httplib

namespace Sandbox {

class HangGate;
class StateStore;

namespace Service {

// The maker's web service on its three hosts (ServiceModel.h) of the sandbox's port:
//   POST /lumiveil/Service.asmx   the SOAP endpoint. A request must say "Encryption: e1z1"; its
//                                 body decodes (ServiceCodec.h) to one operation element
//                                 (ServiceSoap.h) whose name the SOAPAction header repeats
//                                 ("\"<namespace><operation>\""). The answer is the operation's
//                                 Response element, encoded the same way (200, text/xml).
//                                 A request that does not decode, or names an unknown
//                                 operation, gets 500 with a plain SOAP fault envelope.
//   /setup/Setup.asmx, GET /      200: what an address check through a proxy fetches.
//   GET /updates/NAME             the file NAME of the updates folder (--updates), 404 for
//                                 anything else: the packages an update notice points to.
// Every request to the endpoint is recorded in the state's "service" before it is answered
// ("received" when it decoded, "rejected" otherwise), and then meets its host's fault switch.
// With "proxyOnly" set, a request that did not come through the sandbox's proxy (no kViaProxy
// in its Via header) is recorded as "rejected" and answered 403 instead, as a service behind a
// company's firewall is reached only through the company's proxy.
class ServiceEndpoint {
public:
    // updatesFolder: the files served at GET /updates/NAME (update packages and their
    // signatures); empty: none.
    ServiceEndpoint(StateStore& store, HangGate& gate, QString updatesFolder = {});

    // host: the request's host name without port, lower case (one of hosts()).
    void handle(const httplib::Request& request, httplib::Response& response, const QString& host);

private:
    void serve(const httplib::Request& request, httplib::Response& response, const QString& host);
    void serveUpdate(const httplib::Request& request, httplib::Response& response) const;

    StateStore& m_store;
    HangGate& m_gate;
    QString m_updatesFolder;
};

// The header a request that came through the sandbox's proxy carries (ForwardProxy.h).
inline constexpr char kViaProxy[] = "1.1 lumiveil-sandbox-proxy";

} // namespace Service
} // namespace Sandbox
