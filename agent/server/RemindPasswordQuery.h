#pragma once

// CWSRemindPasswordQuery: the "Forgot My Password..." request. It asks the service to mail the
// administrator password (RemindPass): one attempt with proxy fall-backs and, when that
// failed, one more after a short wait. Its completion shows exactly one of three messages.

#include "agent/server/Query.h"

#include <QString>

#include <functional>

// A message a query shows to the person: the text as the program shows it, with the product's
// names filled in.
struct CServiceMessage {
    enum class Icon { None, Warning, Error };

    int stringId = 0; // the string table's number
    QString caption;
    QString text;
    Icon icon = Icon::None;
};

// Shows a query's message: a message box where a widgets application runs, a printed line in
// the command line.
using ServiceMessagePresenter = std::function<void(const CServiceMessage&)>;

// The reminder's message: 169 when the call did not succeed, 167 when the service answered
// non-zero (the password was sent), 168 when it answered 0 (no password).
CServiceMessage ReminderMessage(bool succeeded, short result);

class CWSRemindPasswordQuery : public CWebServiceQuery, public CQueryOwner<CWSRemindPasswordQuery> {
public:
    CWSRemindPasswordQuery(CQueryContext context, ServiceMessagePresenter presenter);
    ~CWSRemindPasswordQuery() override;

    // The answer of the last run: whether the call succeeded and what the service answered.
    short Result() const;

    // Shows the message of the last run.
    void OnQueryComplete(CWSRemindPasswordQuery& query) override;

protected:
    void Run() override;
    void NotifyOwner() override { OnQueryComplete(*this); }

private:
    ServiceMessagePresenter m_presenter;
    short m_result = 0; // under m_mutex
};
