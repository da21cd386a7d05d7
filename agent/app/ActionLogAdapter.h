#pragma once

// The engine's action log, written into the report collector's CSV logs, with an optional
// listener that hears every ended attempt (the command line prints them).

#include "agent/engine/EngineInterfaces.h"

#include <QString>

#include <functional>

class CHtmlReport;

namespace Settings {
class CSettings;
}

namespace App {

struct ActionResult {
    QString name; // as the log writes it: the class name without its "C"
    bool succeeded = false;
    QString reason; // "", "navigation" or "loading"
    int review = 1;
};

class CActionLogAdapter final : public Engine::IActionLog {
public:
    CActionLogAdapter(CHtmlReport& report, Settings::CSettings& settings)
        : m_report(report)
        , m_settings(settings)
    {
    }
    void SetListener(std::function<void(const ActionResult&)> listener) { m_listener = std::move(listener); }

    void LogActionResult(const CWebAction& action, bool succeeded, const QString& reason) override;
    void ClearResults() override { }

private:
    CHtmlReport& m_report;
    Settings::CSettings& m_settings;
    std::function<void(const ActionResult&)> m_listener;
};

// "CWhoCanFollowMe" or "Privacy::CWhoCanFollowMe" -> "WhoCanFollowMe".
QString LogName(const QString& className);

} // namespace App
