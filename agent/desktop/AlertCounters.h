#pragma once

// What the alert near the notification area keeps across a queue of jobs: how many jobs were
// counted, how many violations they found in all, and the most one job found. The alert is
// worth showing when one job found many violations, or when several jobs found a few each.

namespace Settings {
class CSettings;
}

namespace Desktop {

class CAlertCounters {
public:
    // One job with at least this many violations raises the alert.
    static constexpr int kJobThreshold = 5;
    // Or at least two jobs with at least this many violations per job (integer division).
    static constexpr int kAverageThreshold = 3;

    // A finished job found this many violations.
    void CountJob(int violations);
    // 1. The largest count of one job is at least kJobThreshold, or
    // 2. at least two jobs were counted and total / jobs is at least kAverageThreshold.
    bool ShouldShow() const;
    void Reset();

    int Jobs() const { return m_jobs; }
    int Total() const { return m_total; }
    int Largest() const { return m_largest; }

private:
    int m_jobs = 0;
    int m_total = 0;
    int m_largest = 0;
};

// The violations of the job that just ended: the current network's properties that are not
// write-only and violate the stored policy, and, for Facebook, the violating properties of
// the app entries.
int CountViolations(const Settings::CSettings& settings);

} // namespace Desktop
