#pragma once

// What the check-in keeps in the writable current-user root (CWriteableHKCU), below
// Software\Vantorel\Lumiveil:
//   <product identifier>\Id          DWORD, the client number the service gave
//   <product identifier>\Validation  protected text "%ld\n%s\n%d": client number, local time of
//                                    the last successful check-in ("%d-%b-%Y %H:%M"), Valid
//   UpdateVersion, UpdateURL         REG_SZ, the newest version and its installer (the update
//                                    notice the service's auto-update reads)
// Every function opens and closes its own keys, so any thread may call them.

#include <QDateTime>
#include <QString>

namespace CheckIn {

// Software\Vantorel\Lumiveil\<productId>; empty for an empty identifier.
QString ClientKeyPath(const QString& productId);

// The stored client number, zero-extended; 0 when absent or the identifier is empty.
qint64 ReadClientNumber(const QString& productId);
// Stores the low 32 bits of number (the key is created when missing).
bool StoreClientNumber(const QString& productId, qint64 number);

// The record's text for a check-in at when.
QString FormatRecord(qint64 clientNumber, const QDateTime& when, int valid);
// Reads the stored record; false when it is absent or cannot be read.
bool ReadRecord(const QString& productId, QString* text);
// Deletes the stored record, then stores a new one when the identifier is non-empty and the
// client number non-zero.
bool WriteRecord(const QString& productId, qint64 clientNumber, const QDateTime& when, int valid);

// The check-in is not due when all hold: the identifier is non-empty, the client number is
// non-zero, the record was read and splits at its line ends (empty pieces dropped) into
// exactly three lines, its second line parses as a time, its first line equals the client
// number, and now lies strictly between the recorded time and one day after it. Otherwise
// it is due. recordText is null when no record could be read.
bool IsCheckInDue(const QString& productId, qint64 clientNumber, const QString& recordText, const QDateTime& now);

// Writes UpdateVersion and UpdateURL.
bool StoreUpdateNotice(const QString& version, const QString& downloadLink);

} // namespace CheckIn
