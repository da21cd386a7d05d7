#pragma once

// One run of one account: what the run controller queues, runs and keeps once it is done.

#include <QString>

struct ScanJob {
    ScanJob() = default;
    ScanJob(const QString& network_, const QString& id_)
        : network(network_)
        , id(id_)
    {
    }

    QString network; // "Facebook", "LinkedIn", "Twitter" or "Google+"
    QString id; // the account's id at the network
    int violations = 0; // 1 when a review found site values that differ from the stored policy
    int failed = 0; // 1 when the run ended with a failure
    int review = 1; // 1 review, 0 update (passed to StartLogin)
    int followUp = 0; // 1 for a follow-up update queued by an interactive session
    int failures = 0; // optional web actions given up
    QString policyFile; // imported before the run (automatic-test mode only)
    QString reportText; // the run's HTML report, empty when there is none
    QString reportSubject;
    QString failureReason; // why a failed job failed, when something more than the report tells
};
