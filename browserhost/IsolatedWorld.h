#pragma once

// The host's own JavaScript world in the document of a tab's top frame.
//
// A page's scripts can replace any built-in of their world (Object.defineProperty,
// Function.prototype.apply, the getters on the DOM prototypes) and list every name on its
// globals, so nothing the host reads may run there. An isolated world shares the page's DOM
// nodes but has its own globals, built-ins and prototypes, which the page can neither see nor
// change; every DOM object the host hands out comes from it.
//
// The world belongs to one document: a new document in the frame gets a new one, made on the
// first use after the tab reports the commit (DocumentChanged). No Runtime.enable is needed
// for that, which would also stream every console message of the page to us.

#include <QJsonObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <mutex>

namespace BrowserHost {

class CIsolatedWorld {
public:
    // Sends one DevTools command of the tab's session and waits for its reply.
    using Caller = std::function<bool(const QString& method, const QJsonObject& params, QJsonObject* result)>;

    CIsolatedWorld(QString frameId, Caller call);

    // Runtime.evaluate of expression in the world of the frame's current document (made
    // first when that document has none yet). *reply is the command's result (the
    // RemoteObject and any exceptionDetails); false when the browser did not answer.
    bool Evaluate(const QString& expression, QJsonObject* reply);

    // The frame committed a new document; its world is made anew on the next use. Safe to call
    // from the connection's reader thread.
    void DocumentChanged();

    // The world's name, random per tab so that nothing outside this host can ask for it.
    const QString& Name() const { return m_name; }

private:
    // The execution context of the current document's world, and the document generation it
    // was made for.
    bool context(int* contextId, std::uint64_t* generation);
    void forget(std::uint64_t generation);

    const QString m_frameId;
    const QString m_name;
    const Caller m_call;
    std::mutex m_mutex;
    std::uint64_t m_generation = 0; // counts the documents the frame committed
    int m_contextId = 0; // 0: none made for this generation
};

} // namespace BrowserHost
