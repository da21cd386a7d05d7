#pragma once

// CWSValidationQuery: the agent's hourly contact with the maker's service. It runs from the
// main window's initialisation until the window goes: after a first short wait, every hour it
// refreshes the stored server list (ServersList) and, at most once a day, checks in (Validate)
// with the product version, the stored accounts and the administrator's e-mail; the answer
// gives the client number and the update notice (CheckInRecord.h).
//
// A check-in goes over the service's hosts in rounds: each host gets one attempt with proxy
// fall-backs, after the second failed call of an attempt the proxy credentials may be asked
// for, and a round without success is followed by a wait and a new round.

#include "agent/server/Query.h"

#include <QDateTime>
#include <QString>

namespace LMV {
struct UValidationInput;
struct ValidationOutput;
} // namespace LMV

class CWSValidationQuery : public CWebServiceQuery, public CQueryOwner<CWSValidationQuery> {
public:
    explicit CWSValidationQuery(CQueryContext context);
    ~CWSValidationQuery() override;

    // The product version sent with the check-in: "ProductVersion" of this module's version
    // table, read at construction.
    QString ProductVersion() const { return m_productVersion; }
    // Tests set the version and the clock of the due rule and the record.
    void SetProductVersion(const QString& version) { m_productVersion = version; }
    void SetClock(std::function<QDateTime()> clock) { m_clock = std::move(clock); }

    // What one check-in would send now.
    LMV::UValidationInput BuildInput() const;
    // Whether a check-in is due now (CheckIn::IsCheckInDue over the stored values).
    bool IsCheckInDue() const;
    // One check-in in rounds until it succeeds or stop is requested; true on success.
    bool CheckIn();

    // How many check-ins and server-list refreshes the worker finished (for tests).
    int CheckInsDone() const { return m_checkIns; }
    int RefreshesDone() const { return m_refreshes; }

protected:
    void Run() override;
    void NotifyOwner() override { OnQueryComplete(*this); }

private:
    // Step 2 of a round: the credentials dialog after two failed calls, and a third call with
    // the new credentials. True when that call succeeded.
    bool OfferCredentials(LMV::CLMVT& client, const Call& call);
    bool RefreshServers();
    void StoreAnswer(const LMV::ValidationOutput& answer);
    QDateTime Now() const;

    QString m_productVersion;
    std::function<QDateTime()> m_clock;
    std::atomic<int> m_checkIns { 0 };
    std::atomic<int> m_refreshes { 0 };
};
