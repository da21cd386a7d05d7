#pragma once

// The setup program's command line. Arguments are taken in order; one that begins with "-" or
// "/" is a switch and loses the sign, any other is a value; either way its name is compared
// without regard to case, so "noui", "/noui" and "-NoUI" are one switch (a package's removal
// script runs "LumiveilSetup noui"). The search-offer arguments turn into registry values of
// the machine hive; the rest are kept in the settings record.
//
//   noui                         no windows: the removal runs at once
//   nosafesearch                 Software\Vantorel\Toolbar  SafeSearch = 0 (REG_DWORD)
//   homepage=<address>           Software\Vantorel  SafeSearchHomePage (REG_SZ)
//   homepageopt=<letters>        Software\Vantorel  SafeSearchHomePageFlags (REG_DWORD)
//   safesearchopt=<letters>      Software\Vantorel  SafeSearchFlags (REG_DWORD)
//   installdir=, vantorellanguage=, uninstall, nodb, advanced, noplugins: kept, no effect
//   anything else                ignored

#include <QList>
#include <QString>
#include <QStringList>

namespace Setup {

struct SetupSettings {
    bool showUserInterface = true;
    bool uninstall = false;
    bool noDatabase = false;
    bool advanced = false;
    bool noPlugins = false;
    QString installDir; // blanks, tabs and double quotes trimmed from both ends
    QString language; // the same
};

// One value the command line asks for, in the order the arguments gave them.
struct RegistryWrite {
    QString keyPath; // below HKEY_LOCAL_MACHINE
    QString valueName;
    bool isDword = false;
    quint32 dword = 0;
    QString text;

    friend bool operator==(const RegistryWrite&, const RegistryWrite&) = default;
};

struct ParsedCommandLine {
    SetupSettings settings;
    QList<RegistryWrite> writes;
};

// Mends arguments that a quoted folder ending in a backslash ran together ("installdir=C:\"
// followed by more arguments arrives as one): an argument holding a colon, a double quote and
// a blank in a row is cut after the colon, and the rest, trimmed, becomes the next argument.
QStringList RepairSplitArguments(const QStringList& arguments);

// arguments without the program's name.
ParsedCommandLine ParseCommandLine(const QStringList& arguments);

// The letters of the search offer's browsers as flags: 1 for "i", 2 for "f", 4 for "c",
// anywhere in the text, either case, after leading blanks, tabs and quotes.
quint32 BrowserFlags(const QString& letters);

// Writes each value, creating its key when missing. Failures are silent: the removal does not
// depend on them.
void ApplyRegistryWrites(const QList<RegistryWrite>& writes);

// ParseCommandLine followed by ApplyRegistryWrites: what the program does before any window.
SetupSettings ReadCommandLine(const QStringList& arguments);

} // namespace Setup
