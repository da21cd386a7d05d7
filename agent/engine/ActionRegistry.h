#pragma once

// The web actions the engine can queue, by qualified class name ("Privacy::CWhoCanFollowMe").
// The engine's queue orders name every action of every network; the libraries that implement
// them register a factory per name, and names with no factory yet are skipped when queueing.
//
//   registry.Register(QStringLiteral("Privacy::CWhoCanFollowMe"),
//       [&settings](const Engine::CActionContext&) { return std::make_unique<Privacy::CWhoCanFollowMe>(settings); });

#include <QHash>
#include <QString>

#include <functional>
#include <memory>

class CUser;
class CWebAction;

namespace Engine {

// What a factory may need: the user of a login phase (null in the settings phase).
struct CActionContext {
    const CUser* user = nullptr;
};

class CActionRegistry {
public:
    using Factory = std::function<std::unique_ptr<CWebAction>(const CActionContext& context)>;

    // Replaces an earlier factory of the same name.
    void Register(const QString& name, Factory factory);
    bool Has(const QString& name) const;
    // Null when no factory is registered for name or it made nothing.
    std::unique_ptr<CWebAction> Create(const QString& name, const CActionContext& context) const;

private:
    QHash<QString, Factory> m_factories;
};

// The queue orders, by network name: the login phase in review mode and in update mode, and
// the settings phase in review mode and in update mode.
QStringList LoginActionNames(const QString& network, bool reviewMode);
QStringList SettingsActionNames(const QString& network, bool reviewMode);

} // namespace Engine
