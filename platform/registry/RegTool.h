#pragma once

// lumiveil-reg: read, write, list, export and check the registry from a shell.
//
//   lumiveil-reg get KEY NAME
//   lumiveil-reg set KEY NAME --type sz|expand_sz|dword|qword|binary|multi_sz --data DATA [--data DATA ...]
//   lumiveil-reg delete KEY [NAME]
//   lumiveil-reg list KEY
//   lumiveil-reg export KEY
//   lumiveil-reg selfcheck
//
// KEY is ROOT\path with ROOT one of HKLM, HKCU, HKCR, HKU or their HKEY_* forms. An empty
// NAME ("") is the key's default value. multi_sz takes one --data per item (none for an empty
// list); dword and qword take decimal or 0x-prefixed hex; binary takes hex digits.
// Every argument is checked before the registry is touched.

#include <QStringList>
#include <QTextStream>

namespace Platform {

// Exit codes: 0 success, 1 registry failure (missing key or value, access denied, ...),
// 2 bad command line.
int runRegTool(QStringList args, QTextStream& out, QTextStream& err);

} // namespace Platform
