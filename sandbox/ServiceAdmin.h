#pragma once

namespace Sandbox {

class AdminRoutes;
class StateStore;

namespace Service {

class ForwardProxy;

// The admin endpoints of the maker's service and its proxy (admin token, 127.0.0.1 only):
//   GET    /__sandbox/service                the "service" configuration (with its records)
//   PUT    /__sandbox/service                replace it (application/json); the "received" and
//                                            "rejected" records stay unless the body gives them
//   GET    /__sandbox/service/received       {"received": [...], "rejected": [...]}
//   DELETE /__sandbox/service/received       forget both lists
//   PUT    /__sandbox/service/faults/<host>  set one host's fault switch ({"kind": ..., "ms", "times"};
//                                            kind "none" removes it)
//   DELETE /__sandbox/service/faults/<host>  remove it
//   GET    /__sandbox/proxy                  the proxy's address and counts (ForwardProxy::counts)
//   PUT    /__sandbox/proxy                  its credentials {"user", "password", "realm"}
//   DELETE /__sandbox/proxy                  reset its counts
void addServiceEndpoints(AdminRoutes& admin, StateStore& store, ForwardProxy& proxy);

} // namespace Service
} // namespace Sandbox
