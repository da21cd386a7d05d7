#pragma once

// Text forms of registry values used by lumiveil-reg: what `get` prints, how `set` parses its
// --data arguments, and the REGEDIT4 lines of `export`.

#include "platform/registry/Registry.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace Platform::RegTool {

// "REG_SZ", "REG_DWORD", ... ("REG_0x<hex>" for types without a name).
QString TypeName(DWORD type);
// --type argument: sz, expand_sz, dword, qword, binary, multi_sz (case-insensitive).
std::optional<DWORD> TypeFromOption(const QString& option);

// Builds the stored bytes of a value from --data arguments; false with *error on bad input.
bool EncodeValue(DWORD type, const QStringList& data, QByteArray* bytes, QString* error);

// Lines `get` prints: strings as text, numbers in decimal, binary as lower-case hex, one
// line per multi-string item. Data that does not fit its type is shown as hex.
QStringList DisplayLines(DWORD type, const QByteArray& data);

// One value of a REGEDIT4 file ("name"=..., @=... for the default value), wrapped as
// regedit wraps long hex data.
QString ExportLine(const QString& name, DWORD type, const QByteArray& data);

} // namespace Platform::RegTool
