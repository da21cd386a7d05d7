#pragma once

// The frame of the agent's background queries to the maker's web service. A query is a small
// object owned by the main window that runs one kind of work on a worker thread of its own:
//
//   CQuery            a mutex and Start()
//   CThreadQuery      + the worker (CThread) and a hidden window on the owner's thread that
//                       receives the worker's "UM_THREADEXIT" and reports the completion
//   CWebServiceQuery  + the owner's proxy, the client of the call in progress (so that Stop()
//                       aborts a call blocked in I/O) and the one attempt with proxy fall-backs
//
// A concrete query derives from CWebServiceQuery and from CQueryOwner<itself>: each query is its
// own owner. Its work runs in Run() on the worker; the worker ends when Run() returns.
//
// Start, Stop and the destructor belong to the thread that made the query (the agent's thread);
// the completion callback runs there too, from that thread's message handling.

#include "common/Thread.h"

#include "platform/com/HResult.h"
#include "platform/messages/Window.h"

#include <QString>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

namespace LMV {
class CLMVT;
struct ClientData;
} // namespace LMV
class CAuthProxyInfo;

// What a query's owner answers: the proxy for an address of the service, as host, colon and
// port, or empty for none. The main window always answers empty.
class CProxyClient {
public:
    virtual ~CProxyClient() = default;
    virtual QString GetProxy(const QString& serviceUrl) = 0;
};

// The waits of the queries, in milliseconds. The members hold the product's values; tests
// shorten them.
struct CQueryTimings {
    Platform::DWORD firstWaitMs = 5000; // check-in: before the first refresh
    Platform::DWORD loopWaitMs = 3600000; // check-in: between two refreshes
    Platform::DWORD roundWaitMs = 30000; // check-in: between two rounds over the hosts
    Platform::DWORD retryWaitMs = 600000; // e-mails and policies: before the next try
    Platform::DWORD remindRetryWaitMs = 5000; // password reminder: before its second attempt
};

// What a query takes from the program that owns it (this library does not know the agent's
// application).
struct CQueryContext {
    // Answers GetProxy; must outlive the query. Null: no proxy.
    CProxyClient* proxyClient = nullptr;
    // The product identifier sent as OemID (the agent keeps it under its own mutex).
    std::function<QString()> productIdentifier;
    CQueryTimings timings;
};

class CQuery {
public:
    virtual ~CQuery() = default;
    virtual bool Start() = 0;

protected:
    // Guards what the worker and the owner's thread share: the published client, the
    // "succeeded" flag, the start of the worker and each query's own results.
    mutable std::mutex m_mutex;
};

template <class T> class CQueryOwner {
public:
    virtual ~CQueryOwner() = default;
    // On the owner's thread once the query's worker has ended. Default: nothing.
    virtual void OnQueryComplete(T& query) { (void)query; }
};

class CThreadQuery : public CQuery, public CThread {
public:
    ~CThreadQuery() override;

    // Sets the stop request, aborts a call in progress and waits for the worker.
    void Stop() override;
    // The hidden window that receives the worker's end (null before the first Start).
    Platform::HWND WindowHandle() const;

protected:
    CThreadQuery();

    // Creates the window on the calling thread when needed and starts the worker. False when a
    // worker exists already or cannot be started.
    bool StartWorker();
    // True once the current worker has returned from Run() (its end may not be handled yet).
    bool WorkDone() const { return m_workDone; }
    // Handles the end of a worker whose work is done but whose "UM_THREADEXIT" has not been
    // handled yet: a restart must not be swallowed by a worker that is about to end.
    void FinishEndedWorker();

    // The work, on the worker thread.
    virtual void Run() = 0;
    // Called from Stop() on the owner's thread, after the stop request is set.
    virtual void AbortCallInProgress() { }
    // The owner's OnQueryComplete.
    virtual void NotifyOwner() = 0;

    bool InitInstance() override;

private:
    class CQueryWindow;
    void OnThreadExit();

    std::unique_ptr<CQueryWindow> m_window;
    std::atomic<bool> m_workDone { false };
    // Ends of workers that Stop() collected itself; their "UM_THREADEXIT" is still on its way
    // and must not stop a worker started since.
    int m_exitsToIgnore = 0;
};

// How the last run of a query's calls went, for a caller that waits for it (the command line
// before it exits).
enum class QueryState {
    Idle, // nothing to do, or done
    Busy, // started, or a call is running
    WaitingToRetry, // the last call failed; the query waits for its next try
};

class CWebServiceQuery : public CThreadQuery {
public:
    explicit CWebServiceQuery(CQueryContext context);
    ~CWebServiceQuery() override;

    // Asks the owner for the proxy of the service and starts the worker. A query whose worker
    // is still running only takes the new proxy text.
    bool Start() override;

    // Whether the last attempt of the query succeeded.
    bool Succeeded() const;
    QueryState State() const;
    // Waits at most the given time while the query is Busy; true when it is not (any more).
    // The command line waits so before it exits; tests wait for a query's first try.
    bool WaitWhileBusy(Platform::DWORD milliseconds) const;

protected:
    using Call = std::function<Platform::Com::HRESULT(LMV::CLMVT& client)>;

    // One attempt with proxy fall-backs: the owner's proxy, then on 407 the stored credentials
    // or otherwise the system proxy. The client is published for Stop() during the calls.
    bool Attempt(LMV::CLMVT& client, const Call& call);
    // One more call on the same client (published likewise).
    bool CallPublished(LMV::CLMVT& client, const Call& call);
    // Proxy host and port of the owner's proxy text (split at the first colon; no colon: port 0).
    void OwnerProxy(QString* host, int* port) const;
    QString OwnerProxyText() const;
    // Sets the stored credentials on the client (step 2 of the attempt); false without any.
    static bool ApplyStoredCredentials(LMV::CLMVT& client);

    // The service host to start with, chosen with the worker's stop event.
    QString CurrentServiceHost() const;
    // ClientID and OemID as the service wants them, read now.
    LMV::ClientData CurrentClientData() const;
    QString ProductIdentifier() const;
    const CQueryTimings& Timings() const { return m_context.timings; }

    void SetSucceeded(bool succeeded);
    void SetState(QueryState state);
    // After a failed try of the e-mails or the policy: waits the retry time in the state
    // WaitingToRetry. False when stop was requested before or during the wait.
    bool WaitToRetry();

    void AbortCallInProgress() override;
    bool InitInstance() override;

private:
    CQueryContext m_context;
    QString m_proxy; // under m_mutex
    LMV::CLMVT* m_client = nullptr; // under m_mutex
    bool m_succeeded = false; // under m_mutex
    QueryState m_state = QueryState::Idle; // under m_mutex
    mutable std::condition_variable m_stateChanged;
};
