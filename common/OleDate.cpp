/*
 * Converts OLE automation dates to and from local QDateTime values, and to and from the 8-byte
 * little-endian form of the registry value. ToDateTime splits a value into whole days from the
 * epoch and a fraction read as the time of day. FromDateTime rebuilds the value, giving the
 * fraction the sign of the day count. The byte pair copies the double's bits unchanged.
 */
#include "common/OleDate.h"

#include <QtEndian>

#include <cmath>
#include <cstring>

namespace {

constexpr qint64 kMsecsPerDay = 86400000;

// The bounds of COleDateTime: 1 January 100 and 31 December 9999.
constexpr double kMinValue = -657434.0;
constexpr double kMaxValue = 2958465.99999999;

QDate epochDate()
{
    return QDate(1899, 12, 30);
}

} // namespace

namespace OleDate {

QDateTime Epoch()
{
    return QDateTime(epochDate(), QTime(0, 0), Qt::LocalTime);
}

QDateTime ToDateTime(double value)
{
    if (!std::isfinite(value) || value < kMinValue || value > kMaxValue)
        return QDateTime();
    double whole = std::trunc(value);
    // For -1.25, whole is -1 and the fraction's magnitude 0.25 gives 21,600,000 ms (06:00),
    // counted forward from midnight of day -1.
    qint64 msecs = std::llround(std::fabs(value - whole) * double(kMsecsPerDay));
    // A fraction within half a millisecond of 1 rounds to 86,400,000, which QTime cannot hold as a
    // time of day.
    if (msecs >= kMsecsPerDay) {
        // Rounding carried into the next day (away from the epoch for negative values).
        msecs -= kMsecsPerDay;
        whole += value < 0 ? -1.0 : 1.0;
    }
    const QDate date = epochDate().addDays(static_cast<qint64>(whole));
    return QDateTime(date, QTime::fromMSecsSinceStartOfDay(static_cast<int>(msecs)), Qt::LocalTime);
}

double FromDateTime(const QDateTime& dateTime)
{
    if (!dateTime.isValid())
        return 0.0;
    const QDateTime local = dateTime.toLocalTime();
    const double days = static_cast<double>(epochDate().daysTo(local.date()));
    const double fraction = static_cast<double>(local.time().msecsSinceStartOfDay()) / double(kMsecsPerDay);
    // Subtracting mirrors ToDateTime: 29 December 1899, 06:00 gives days -1 and fraction 0.25, so
    // the result is -1.25.
    return days >= 0 ? days + fraction : days - fraction;
}

QByteArray ToBytes(double value)
{
    quint64 bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    QByteArray bytes(8, '\0');
    qToLittleEndian(bits, bytes.data());
    return bytes;
}

bool FromBytes(const QByteArray& bytes, double* value)
{
    if (bytes.size() != 8)
        return false;
    const quint64 bits = qFromLittleEndian<quint64>(bytes.constData());
    double decoded = 0;
    std::memcpy(&decoded, &bits, sizeof decoded);
    if (!std::isfinite(decoded))
        return false;
    *value = decoded;
    return true;
}

} // namespace OleDate
