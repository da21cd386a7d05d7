#pragma once

// The schedule of one account: on which days of the week and at which hour the agent runs it
// unattended, and whether such a run fixes what it finds (automatic update mode) or only
// reports it. Stored with the account's profile, next to the account's LastUpdate.
//
// Every caller constructs a CScheduling (the defaults), calls Load and uses the fields whether
// or not Load succeeded: an account without a stored schedule runs at 03:00 every day in
// automatic update mode.

#include "platform/registry/Registry.h"

#include <QDateTime>
#include <QString>

#include <cstdint>

namespace Settings {

class CScheduling {
public:
    static constexpr std::uint8_t kDefaultAutomatic = 1;
    static constexpr std::uint8_t kDefaultHour = 3;
    static constexpr std::uint16_t kEveryDay = 127;
    // A scheduled run is due for this many whole hours after its moment; a tick that comes
    // later (the machine was off or busy) skips that day.
    static constexpr int kDueWindowHours = 3;

    CScheduling() = default;
    virtual ~CScheduling() = default;

    // Reads the account's LastUpdate (when present) and its Scheduling value. True only when
    // a Scheduling DWORD was found and unpacked; otherwise the defaults stay. False without
    // reading anything when network or id is empty.
    bool Load(const QString& network, const QString& id);
    // Writes the packed Scheduling value, creating the account's key when needed. False when
    // network or id is empty or the write fails.
    bool Save(const QString& network, const QString& id) const;
    // Writes SendEmailToUser for the account; failures are ignored.
    static void SaveSendEmail(const QString& network, const QString& id, int flag);

    // bits 0-7 hour, bits 8-15 automatic flag, bits 16-31 days mask.
    Platform::DWORD Pack() const;
    void Unpack(Platform::DWORD value);

    // Whether the scheduled run is due at now (local time), judged with m_lastUpdate.
    bool IsDue(const QDateTime& now) const;

    std::uint8_t m_automatic = kDefaultAutomatic; // 1 automatic update mode, 0 manual (review only)
    std::uint8_t m_hour = kDefaultHour; // 0 to 23
    std::uint16_t m_days = kEveryDay; // bit n: day n of the week, Sunday = 0
    double m_lastUpdate = 0; // OLE automation date; 0 (30 December 1899) when missing
};

// The due rule of the scheduler tick: today's bit is set in days; now is after today at
// hour:00:00; lastUpdate (an OLE automation date, local time) is before that moment; and fewer
// than kDueWindowHours whole hours have passed since the moment (the span plus half a second,
// truncated to hours). An hour outside 0 to 23 is never due.
bool IsScheduledRunDue(std::uint16_t days, int hour, double lastUpdate, const QDateTime& now);

// The account's LastUpdate: written by the run controller when the account's queued job ends.
// ReadLastUpdate gives 0 when the value is missing or not an 8-byte finite date.
double ReadLastUpdate(const QString& network, const QString& id);
bool WriteLastUpdate(const QString& network, const QString& id, double value);

// The account's SendEmailToUser: 1 when missing or unreadable.
int ReadSendEmail(const QString& network, const QString& id);

} // namespace Settings
