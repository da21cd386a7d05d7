/*
 * Chooses the reminder's message from the outcome of RemindPass and runs that call on the worker.
 * Run clears the shared success flag and result, makes up to two attempts separated by the
 * reminder retry wait, and stores the service's answer under the mutex only when an attempt
 * succeeded. OnQueryComplete then runs on the owner's thread, reads Succeeded and Result, and
 * hands the chosen message to the presenter, or writes it as a warning when there is no presenter.
 */
#include "agent/server/RemindPasswordQuery.h"

#include "agent/server/ServiceProxy.h"

#include "common/Branding.h"

using namespace Platform;

CServiceMessage ReminderMessage(bool succeeded, short result)
{
    CServiceMessage message;
    message.caption = QStringLiteral("Lumiveil");
    // A failed call wins over any result: failure always gives 169, even with a non-zero result.
    // Only a success reads result, so 5 gives 167 and 0 gives 168.
    if (!succeeded) {
        message.stringId = 169;
        message.icon = CServiceMessage::Icon::Error;
        message.text = QStringLiteral("We are sorry but we could not determine the password associated with your "
                                      "[PRODUCTNAME] account at this time. Please try again later.");
    } else if (result != 0) {
        message.stringId = 167;
        message.icon = CServiceMessage::Icon::None;
        message.text = QStringLiteral("Your administrator password for [PRODUCTNAME] was sent to you by email.");
    } else {
        message.stringId = 168;
        message.icon = CServiceMessage::Icon::Warning;
        message.text = QStringLiteral(
            "We are sorry but there is no administrator password associated with your [PRODUCTNAME] account.");
    }
    // Placeholders are filled in once, after the branch, so all three texts get them.
    message.text = ReplaceBrandPlaceholders(message.text);
    return message;
}

CWSRemindPasswordQuery::CWSRemindPasswordQuery(CQueryContext context, ServiceMessagePresenter presenter)
    : CWebServiceQuery(std::move(context))
    , m_presenter(std::move(presenter))
{
}

CWSRemindPasswordQuery::~CWSRemindPasswordQuery()
{
    // Stopping here, in the most derived destructor, ends the worker before m_presenter and
    // m_result are destroyed; the base destructors run only after these members are gone.
    Stop();
}

short CWSRemindPasswordQuery::Result() const
{
    std::lock_guard lock(m_mutex);
    return m_result;
}

void CWSRemindPasswordQuery::Run()
{
    // Clearing first keeps a previous run's success and answer out of this run's message when both
    // attempts fail.
    SetSucceeded(false);
    {
        std::lock_guard lock(m_mutex);
        m_result = 0;
    }
    const auto attempt = [this] {
        // Each attempt reads the client data and the service host again, so the second attempt
        // uses whatever host is current by then.
        const LMV::ClientData cData = CurrentClientData();
        LMV::CLMVT client(CurrentServiceHost());
        short result = 0;
        const bool succeeded = Attempt(client, [&](LMV::CLMVT& c) { return c.RemindPass(cData, &result); });
        if (succeeded) {
            std::lock_guard lock(m_mutex);
            m_result = result;
        }
        return succeeded;
    };
    bool succeeded = attempt();
    // The second attempt needs the first to have failed, no stop to have been requested, and the
    // wait to end by timeout; WAIT_OBJECT_0 means the stop event ended the wait, which skips it.
    if (!succeeded && !IsStopRequested() && WaitStop(Timings().remindRetryWaitMs) != WAIT_OBJECT_0)
        succeeded = attempt();
    SetSucceeded(succeeded);
}

void CWSRemindPasswordQuery::OnQueryComplete(CWSRemindPasswordQuery& query)
{
    const CServiceMessage message = ReminderMessage(query.Succeeded(), query.Result());
    if (m_presenter)
        m_presenter(message);
    else
        qWarning("%s", qPrintable(message.text));
}
