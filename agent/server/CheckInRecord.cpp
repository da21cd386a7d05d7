/*
 * Keeps the per-product check-in state in the registry under the writable current-user root: the
 * client number, a protected three-line record of the last check-in, and the update notice. Every
 * function builds its key path from the product identifier and opens its own key. An empty
 * identifier makes each one do nothing and report failure or zero. IsCheckInDue reads back the
 * text that FormatRecord writes and decides from it whether the service must be asked again.
 */
#include "agent/server/CheckInRecord.h"

#include "common/ProfileKeys.h"
#include "common/ProtectedRegKey.h"
#include "common/WriteableHKCU.h"

#include "platform/registry/Registry.h"

#include <QLocale>
#include <QRegularExpression>

using namespace Platform;

namespace CheckIn {

namespace {

const QString kIdValue = QStringLiteral("Id");
const QString kRecordValue = QStringLiteral("Validation");
const QString kUpdateVersionValue = QStringLiteral("UpdateVersion");
const QString kUpdateUrlValue = QStringLiteral("UpdateURL");
// Room for the record: two numbers and a short date.
constexpr DWORD kRecordCapacity = 256;

// "%d-%b-%Y %H:%M" in Qt's words; the month's short name in the C locale, as strftime writes
// it in a program that never changed its locale.
const QString kTimeFormat = QStringLiteral("dd-MMM-yyyy HH:mm");

// Reads the second line of a record. The system locale may name months differently from the C
// locale the record is written in, so the C locale is tried as well; the first locale that yields
// a valid time wins.
bool ParseRecordTime(const QString& text, QDateTime* when)
{
    // The user's locale first, then the form the agent writes.
    for (const QLocale& locale : { QLocale::system(), QLocale::c() }) {
        const QDateTime parsed = locale.toDateTime(text, kTimeFormat);
        if (parsed.isValid()) {
            *when = parsed;
            return true;
        }
    }
    return false;
}

} // namespace

QString ClientKeyPath(const QString& productId)
{
    if (productId.isEmpty())
        return QString();
    return ProfileKeys::ProductKey() + QLatin1Char('\\') + productId;
}

qint64 ReadClientNumber(const QString& productId)
{
    if (productId.isEmpty())
        return 0;
    // The writable root supplies the hive handle that each key below is opened against.
    CWriteableHKCU root;
    CRegKey key;
    if (key.Open(root.Get(), ClientKeyPath(productId), KEY_READ) != ERROR_SUCCESS)
        return 0;
    DWORD number = 0;
    if (key.QueryDWORDValue(kIdValue, &number) != ERROR_SUCCESS)
        return 0;
    // The DWORD is widened without sign, so a stored 0xFFFFFFFF reads as 4294967295, not -1.
    return qint64(number);
}

bool StoreClientNumber(const QString& productId, qint64 number)
{
    if (productId.isEmpty())
        return false;
    CWriteableHKCU root;
    CRegKey key;
    if (key.Create(root.Get(), ClientKeyPath(productId)) != ERROR_SUCCESS)
        return false;
    // Only the low 32 bits are kept: 0x100000005 is stored as 5.
    return key.SetDWORDValue(kIdValue, DWORD(quint64(number) & 0xFFFFFFFFu)) == ERROR_SUCCESS;
}

QString FormatRecord(qint64 clientNumber, const QDateTime& when, int valid)
{
    // With client number 1234 and Valid 1 this gives "1234\n<time>\n1", where the time is written
    // in the C locale so that the month name reads the same whatever the user's locale is.
    return QStringLiteral("%1\n%2\n%3").arg(clientNumber).arg(QLocale::c().toString(when, kTimeFormat)).arg(valid);
}

bool ReadRecord(const QString& productId, QString* text)
{
    if (productId.isEmpty())
        return false;
    CWriteableHKCU root;
    CRegKey key;
    if (key.Open(root.Get(), ClientKeyPath(productId), KEY_READ) != ERROR_SUCCESS)
        return false;
    CProtectedRegKey protectedKey;
    // Detach hands the open handle from key to protectedKey, which reads the value with room for
    // 256 characters.
    protectedKey.Attach(key.Detach());
    return protectedKey.QueryValue(text, kRecordValue, kRecordCapacity);
}

bool WriteRecord(const QString& productId, qint64 clientNumber, const QDateTime& when, int valid)
{
    if (productId.isEmpty())
        return false;
    CWriteableHKCU root;
    CRegKey key;
    if (key.Create(root.Get(), ClientKeyPath(productId)) != ERROR_SUCCESS)
        return false;
    // The old record goes first, whether or not it exists, so a zero client number leaves no
    // record and still counts as success.
    key.DeleteValue(kRecordValue);
    if (clientNumber == 0)
        return true;
    CProtectedRegKey protectedKey;
    protectedKey.Attach(key.Detach());
    return protectedKey.SetValue(FormatRecord(clientNumber, when, valid), kRecordValue);
}

bool IsCheckInDue(const QString& productId, qint64 clientNumber, const QString& recordText, const QDateTime& now)
{
    if (productId.isEmpty() || clientNumber == 0 || recordText.isNull())
        return true;
    static const QRegularExpression lineEnds(QStringLiteral("[\\r\\n]+"));
    // Line ends of any kind split the text and empty pieces are dropped, so "\r\n" and "\n"
    // records both give three lines.
    const QStringList lines = recordText.split(lineEnds, Qt::SkipEmptyParts);
    if (lines.size() != 3)
        return true;
    QDateTime recorded;
    if (!ParseRecordTime(lines[1], &recorded))
        return true;
    bool isNumber = false;
    const qint64 recordedNumber = lines[0].trimmed().toLongLong(&isNumber);
    if (!isNumber || recordedNumber != clientNumber)
        return true;
    // The comparison is strict at both ends. A record made at 10:00 keeps the check-in from being
    // due until 09:59 the next day. At exactly 10:00, or at any time before it after the clock was
    // set back, the check-in is due.
    return !(now > recorded && now < recorded.addDays(1));
}

bool StoreUpdateNotice(const QString& version, const QString& downloadLink)
{
    CWriteableHKCU root;
    CRegKey key;
    if (key.Create(root.Get(), ProfileKeys::ProductKey()) != ERROR_SUCCESS)
        return false;
    // The URL is written only after the version has been stored; a failure there leaves the new
    // version beside the old URL.
    return key.SetStringValue(kUpdateVersionValue, version) == ERROR_SUCCESS
        && key.SetStringValue(kUpdateUrlValue, downloadLink) == ERROR_SUCCESS;
}

} // namespace CheckIn
