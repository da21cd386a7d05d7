#pragma once

// Stands in the queue for a name of a network's table whose factory made no action. Running it
// fails the attempt at once, with the name in the reason, and fails the phase: a queued action
// that cannot run is a fault of the build, and a run that left it out would report its settings
// as if they had been read.

#include "agent/engine/WebAction.h"

namespace Engine {

class CMissingAction : public CWebAction {
public:
    // className: the qualified name that was queued ("Privacy::CWhoCanFollowMe").
    explicit CMissingAction(const QString& className);

    int Run() override;
    CWebAction* Clone() override { return new CMissingAction(m_className); }
    // The queued class's own name, so the log and the reports name the action that is missing.
    QString GetName() const override { return m_className.section(QStringLiteral("::"), -1); }
    bool IsNeeded() override { return true; }
    bool CanRetry() override { return false; }

    // The reason the attempt fails with.
    static QString Reason(const QString& className);

private:
    QString m_className;
};

} // namespace Engine
