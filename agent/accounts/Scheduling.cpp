/*
 * Reads and writes an account's schedule, LastUpdate and SendEmailToUser as values of the
 * account's key under the current user, and decides when a scheduled run is due. CScheduling keeps
 * hour, automatic flag and day mask packed in one DWORD. Load fills them and m_lastUpdate from the
 * key, and IsDue passes them to IsScheduledRunDue. Reads only open an existing key. Save,
 * SaveSendEmail and WriteLastUpdate create the key when it is missing, either through UserKeys or
 * directly.
 */
#include "agent/accounts/Scheduling.h"

#include "agent/accounts/User.h"
#include "common/OleDate.h"
#include "common/ProfileKeys.h"

using namespace Platform;

namespace {

const QString kSchedulingValue = QStringLiteral("Scheduling");
const QString kLastUpdateValue = QStringLiteral("LastUpdate");
const QString kSendEmailValue = QStringLiteral("SendEmailToUser");

constexpr qint64 kMsecsPerHour = 3600000;

bool isAccount(const QString& network, const QString& id)
{
    // Both become key names below the product key.
    return UserKeys::IsKeyName(network) && UserKeys::IsKeyName(id);
}

LSTATUS openAccount(CRegKey* key, const QString& network, const QString& id)
{
    return key->Open(HKEY_CURRENT_USER, UserKeys::UserKey(network, id), KEY_READ | ProfileKeys::kViewFlag);
}

LSTATUS createAccount(CRegKey* key, const QString& network, const QString& id)
{
    return key->Create(HKEY_CURRENT_USER, UserKeys::UserKey(network, id),
        KEY_READ | KEY_SET_VALUE | KEY_CREATE_SUB_KEY | ProfileKeys::kViewFlag);
}

} // namespace

namespace Settings {

bool CScheduling::Load(const QString& network, const QString& id)
{
    if (!isAccount(network, id))
        return false;
    CRegKey key;
    if (openAccount(&key, network, id) != ERROR_SUCCESS)
        return false;
    QByteArray bytes;
    // LastUpdate is read on its own: a missing value leaves m_lastUpdate unchanged, and the
    // schedule is still read after it.
    if (key.QueryBinaryValue(kLastUpdateValue, &bytes) == ERROR_SUCCESS)
        OleDate::FromBytes(bytes, &m_lastUpdate);
    // A value of another type is refused by QueryDWORDValue, and the defaults stay.
    DWORD packed = 0;
    if (key.QueryDWORDValue(kSchedulingValue, &packed) != ERROR_SUCCESS)
        return false;
    Unpack(packed);
    return true;
}

bool CScheduling::Save(const QString& network, const QString& id) const
{
    return UserKeys::WriteAccountDword(network, id, kSchedulingValue, Pack());
}

void CScheduling::SaveSendEmail(const QString& network, const QString& id, int flag)
{
    UserKeys::WriteAccountDword(network, id, kSendEmailValue, static_cast<DWORD>(flag));
}

DWORD CScheduling::Pack() const
{
    // With the defaults (hour 3, automatic 1, days 127) this packs to 3 | 256 | 8323072 = 8323331.
    return DWORD(m_hour) | (DWORD(m_automatic) << 8) | (DWORD(m_days) << 16);
}

void CScheduling::Unpack(DWORD value)
{
    m_hour = static_cast<std::uint8_t>(value & 0xFF);
    m_automatic = static_cast<std::uint8_t>((value >> 8) & 0xFF);
    // The shift leaves only the top 16 bits, so no mask is needed here.
    m_days = static_cast<std::uint16_t>(value >> 16);
}

bool CScheduling::IsDue(const QDateTime& now) const
{
    return IsScheduledRunDue(m_days, m_hour, m_lastUpdate, now);
}

bool IsScheduledRunDue(std::uint16_t days, int hour, double lastUpdate, const QDateTime& now)
{
    if (!now.isValid() || hour < 0 || hour > 23)
        return false;
    const QDateTime localNow = now.toLocalTime();
    // The modulo maps Qt's Sunday 7 to 0, so bit n lines up with m_days. For example, Wednesday
    // (3) tests bit 3, value 8.
    const int dayOfWeek = localNow.date().dayOfWeek() % 7; // Qt counts Monday = 1 ... Sunday = 7
    if (!(days & (1u << dayOfWeek)))
        return false;
    // Today's moment is hour:00:00 local time, and now must be strictly later. A tick at exactly
    // 03:00:00 is therefore not yet due.
    const QDateTime moment(localNow.date(), QTime(hour, 0, 0), Qt::LocalTime);
    if (!(localNow > moment))
        return false;
    QDateTime last = OleDate::ToDateTime(lastUpdate);
    if (!last.isValid())
        last = OleDate::Epoch(); // a value no date can come from counts as missing
    // A LastUpdate at or after the moment means today's run has already happened.
    if (!(last < moment))
        return false;
    // The added half second rounds spans that end within 0.5 s of a whole hour upward. With hour
    // 3, a tick at 05:29:59.6 gives 2 hours and is due. A tick at 05:59:59.6 becomes 3:00:00.1,
    // which is 3 hours, and is not due.
    const qint64 wholeHours = (moment.msecsTo(localNow) + 500) / kMsecsPerHour;
    return wholeHours < CScheduling::kDueWindowHours;
}

double ReadLastUpdate(const QString& network, const QString& id)
{
    double value = 0;
    if (!isAccount(network, id))
        return value;
    CRegKey key;
    if (openAccount(&key, network, id) != ERROR_SUCCESS)
        return value;
    QByteArray bytes;
    if (key.QueryBinaryValue(kLastUpdateValue, &bytes) == ERROR_SUCCESS)
        OleDate::FromBytes(bytes, &value);
    return value;
}

bool WriteLastUpdate(const QString& network, const QString& id, double value)
{
    if (!isAccount(network, id))
        return false;
    CRegKey key;
    if (createAccount(&key, network, id) != ERROR_SUCCESS)
        return false;
    return key.SetBinaryValue(kLastUpdateValue, OleDate::ToBytes(value)) == ERROR_SUCCESS;
}

int ReadSendEmail(const QString& network, const QString& id)
{
    // Starts at 1 so that a missing or unreadable value means "send". Any stored non-zero value is
    // reported as 1.
    DWORD value = 1;
    if (!UserKeys::ReadAccountDword(network, id, kSendEmailValue, &value))
        return 1;
    return value != 0 ? 1 : 0;
}

} // namespace Settings
