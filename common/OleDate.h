#pragma once

// OLE automation dates: a double counting days since 30 December 1899, 00:00, with the time
// of day as the fraction. The product stores local times in this form (LastUpdate).
//
// Before the epoch the day count is negative while the fraction still counts forward from
// midnight (-1.25 is 29 December 1899, 06:00), so the two parts are taken apart rather than
// subtracted.

#include <QByteArray>
#include <QDateTime>

namespace OleDate {

// 30 December 1899, 00:00 local time: the value 0, and what a missing date means.
QDateTime Epoch();

// The local date and time of value; an invalid QDateTime for a value that is not finite or
// lies outside the years 100 to 9999 (the range OLE dates cover).
QDateTime ToDateTime(double value);
// The value of a date and time, taken in local time. 0 for an invalid QDateTime.
double FromDateTime(const QDateTime& dateTime);

// The 8-byte little-endian form of the registry value.
QByteArray ToBytes(double value);
// False (value untouched) unless bytes holds exactly 8 bytes of a finite double.
bool FromBytes(const QByteArray& bytes, double* value);

} // namespace OleDate
