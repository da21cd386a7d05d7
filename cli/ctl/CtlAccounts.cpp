// accounts: the stored accounts with their schedules.

#include "cli/ctl/Ctl.h"
#include "cli/ctl/CtlCommon.h"

#include "agent/accounts/Scheduling.h"
#include "agent/accounts/UserStore.h"

#include "common/OleDate.h"

namespace Ctl {

namespace {

// Bit 0 is Sunday and bit 6 is Saturday; higher bits are ignored. For example, 0x22 (bits 1 and 5)
// gives "Mon,Fri", any value with all seven low bits set gives "every day", and no bits set gives
// "never".
QString DaysText(std::uint16_t days)
{
    static const char* const kDays[] = { "Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat" };
    if ((days & 0x7F) == 0x7F)
        return QStringLiteral("every day");
    QStringList names;
    for (int day = 0; day < 7; ++day) {
        if (days & (1u << day))
            names << QString::fromLatin1(kDays[day]);
    }
    return names.isEmpty() ? QStringLiteral("never") : names.join(QLatin1Char(','));
}

} // namespace

// Prints one tab-separated row per stored account, with each account's schedule loaded by its
// network and id.
int CmdAccounts(Io& io, const QStringList& args)
{
    if (!args.isEmpty())
        return Fail(io, QStringLiteral("accounts takes no arguments"));
    std::vector<CUser> users;
    LoadAllUsers(&users, false);
    if (users.empty()) {
        io.out << "no accounts" << Qt::endl;
        return kExitOk;
    }
    io.out << "NETWORK\tID\tNAME\tEMAIL\tSCHEDULE\tLAST UPDATE" << Qt::endl;
    for (const CUser& user : users) {
        Settings::CScheduling schedule;
        schedule.Load(user.m_orgName, user.m_id);
        // The hour is padded to two digits. For example, hour 7, days 0x7F and automatic give
        // "07:00 every day automatic".
        const QString scheduleText
            = QStringLiteral("%1:00 %2 %3")
                  .arg(int(schedule.m_hour), 2, 10, QLatin1Char('0'))
                  .arg(DaysText(schedule.m_days))
                  .arg(schedule.m_automatic ? QStringLiteral("automatic") : QStringLiteral("manual"));
        const QDateTime last = OleDate::ToDateTime(schedule.m_lastUpdate);
        // A stored zero, or a value that converts to an invalid date, prints as "never".
        const QString lastText = schedule.m_lastUpdate == 0 || !last.isValid()
            ? QStringLiteral("never")
            : last.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        io.out << user.m_orgName << '\t' << user.m_id << '\t' << user.m_userName << '\t' << user.m_email << '\t'
               << scheduleText << '\t' << lastText << Qt::endl;
    }
    return kExitOk;
}

} // namespace Ctl
