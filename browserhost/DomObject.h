#pragma once

// The host's side of a page object handed to the agent: an automation object over one remote
// object reference in the host's isolated world of the page (IsolatedWorld.h), released there
// when the object dies.

#include "browserhost/BrowserTab.h"
#include "platform/com/Dispatch.h"

#include <QHash>
#include <QStringList>

#include <memory>
#include <mutex>

namespace BrowserHost {

// Shared by the DOM objects of one host: its tab, member ids and window handle.
class CDomContext {
public:
    CDomContext(std::shared_ptr<CBrowserTab> tab, std::int32_t htmlWindow)
        : m_tab(std::move(tab))
        , m_htmlWindow(htmlWindow)
    {
    }
    CBrowserTab& Tab() const { return *m_tab; }
    std::int32_t HtmlWindow() const { return m_htmlWindow; }
    Platform::Com::DISPID IdOf(const QString& name);
    bool NameOf(Platform::Com::DISPID id, QString* name) const;

private:
    std::shared_ptr<CBrowserTab> m_tab;
    std::int32_t m_htmlWindow;
    mutable std::mutex m_mutex;
    QHash<QString, Platform::Com::DISPID> m_ids;
    QStringList m_names;
};

class CDomObject final : public Platform::Com::IDispatch, public Platform::Com::CRefCounted {
public:
    CDomObject(std::shared_ptr<CDomContext> context, QString objectId);
    ~CDomObject() override;
    LUMIVEIL_COM_REFCOUNT

    Platform::Com::HRESULT QueryInterface(Platform::Com::REFIID iid, void** object) override;
    Platform::Com::HRESULT GetIDsOfNames(const QString& name, Platform::Com::DISPID* id) override;
    Platform::Com::HRESULT Invoke(Platform::Com::DISPID id, Platform::Com::WORD flags,
        const QList<Platform::Com::CVariant>& args, Platform::Com::CVariant* result) override;

    const QString& ObjectId() const { return m_objectId; }

private:
    Platform::Com::HRESULT callInPage(
        const QString& function, const QJsonArray& args, bool listResult, Platform::Com::CVariant* result);
    Platform::Com::HRESULT mouse(const QList<Platform::Com::CVariant>& args);
    Platform::Com::HRESULT key(const QList<Platform::Com::CVariant>& args);
    bool toArgument(const Platform::Com::CVariant& value, QJsonObject* argument) const;
    bool fromRemote(const QJsonObject& remote, bool expandArrays, Platform::Com::CVariant* value);

    std::shared_ptr<CDomContext> m_context;
    QString m_objectId;
};

} // namespace BrowserHost
