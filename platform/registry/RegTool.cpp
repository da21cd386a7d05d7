/*
 * Implements a command-line registry tool with the commands get, set, delete, list, export and
 * selfcheck. run takes the first argument as the command name, finds it in kCommands, checks the
 * argument count and calls the matching member handler through a member pointer. Handlers turn a
 * KEY argument into a root handle and sub-key with parseKey, open it through CRegKey and write
 * results to the output stream. Bad input goes through usage (message plus usage text, exit 2),
 * registry failures through fail (exit 1). Both streams are flushed after every command.
 */
#include "platform/registry/RegTool.h"

#include "platform/registry/RegToolFormat.h"
#include "platform/registry/Registry.h"

#include <QString>

#include <functional>
#include <unistd.h>
#include <vector>

namespace Platform {

namespace {

using namespace RegTool;

// Exit codes: 0 success, 1 a registry call failed, 2 a bad command line, which also prints kUsage.
constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;
// Size in characters of the buffer enumNames hands to each enumeration call.
constexpr DWORD kNameBufferChars = 16384;

// Printed after every usage error.
const char* const kUsage
    = "usage: lumiveil-reg get KEY NAME\n"
      "       lumiveil-reg set KEY NAME --type sz|expand_sz|dword|qword|binary|multi_sz --data DATA [--data DATA ...]\n"
      "       lumiveil-reg delete KEY [NAME]\n"
      "       lumiveil-reg list KEY\n"
      "       lumiveil-reg export KEY\n"
      "       lumiveil-reg selfcheck\n";

struct RootName {
    const char* shortName;
    const char* longName;
    HKEY key;
};

// Accepted root spellings; parseKey matches either column without regard to case.
const RootName kRoots[] = {
    { "HKLM", "HKEY_LOCAL_MACHINE", HKEY_LOCAL_MACHINE },
    { "HKCU", "HKEY_CURRENT_USER", HKEY_CURRENT_USER },
    { "HKCR", "HKEY_CLASSES_ROOT", HKEY_CLASSES_ROOT },
    { "HKU", "HKEY_USERS", HKEY_USERS },
};

struct KeyPath {
    HKEY root = nullptr;
    QString rootLongName;
    QString subKey;
    // With root HKCU and subKey "Software\X" this gives "HKEY_CURRENT_USER\Software\X"; an empty
    // subKey shows the root alone.
    QString display() const { return subKey.isEmpty() ? rootLongName : rootLongName + QLatin1Char('\\') + subKey; }
};

QString statusText(LSTATUS status)
{
    switch (status) {
    case ERROR_FILE_NOT_FOUND:
        return QStringLiteral("not found");
    case ERROR_ACCESS_DENIED:
        return QStringLiteral("access denied");
    case ERROR_INVALID_HANDLE:
        return QStringLiteral("invalid handle");
    case ERROR_INVALID_PARAMETER:
        return QStringLiteral("invalid parameter");
    case ERROR_BADDB:
        return QStringLiteral("the hive database is unreadable");
    case ERROR_KEY_DELETED:
        return QStringLiteral("the key was deleted");
    case ERROR_BUSY:
        return QStringLiteral("the hive is busy");
    default:
        // Codes not listed are shown as numbers, e.g. "error 5".
        return QStringLiteral("error %1").arg(status);
    }
}

// A failure while talking to the registry; carries its own message line.
struct Failure {
    QString message;
    int code = kExitFailed;
};

bool parseKey(const QString& text, KeyPath* key, QString* error)
{
    // Splits at the first backslash: "hkcu\Software\X\" gives root HKCU and rest "Software\X\",
    // and "HKCU" alone gives an empty sub-key that stands for the root itself.
    const qsizetype slash = text.indexOf(QLatin1Char('\\'));
    const QString rootText = slash < 0 ? text : text.left(slash);
    const QString rest = slash < 0 ? QString() : text.mid(slash + 1);
    for (const RootName& root : kRoots) {
        if (rootText.compare(QLatin1String(root.shortName), Qt::CaseInsensitive) == 0
            || rootText.compare(QLatin1String(root.longName), Qt::CaseInsensitive) == 0) {
            key->root = root.key;
            key->rootLongName = QString::fromLatin1(root.longName);
            // Only one trailing backslash is dropped; a leading backslash or a double backslash
            // means an empty component and is refused.
            key->subKey = rest.endsWith(QLatin1Char('\\')) ? rest.chopped(1) : rest;
            if (key->subKey.startsWith(QLatin1Char('\\')) || key->subKey.contains(QStringLiteral("\\\\"))) {
                *error = QStringLiteral("key path has an empty component: %1").arg(text);
                return false;
            }
            return true;
        }
    }
    *error = QStringLiteral("key must start with HKLM, HKCU, HKCR or HKU: %1").arg(text);
    return false;
}

// Holds references to the two streams, so they must outlive the object.
class Tool {
public:
    Tool(QTextStream& out, QTextStream& err)
        : m_out(out)
        , m_err(err)
    {
    }

    int run(QStringList args);

private:
    using Handler = int (Tool::*)(const QStringList&);
    struct Command {
        const char* name;
        int minArgs;
        // The counts leave out the command name; -1 sets no upper bound.
        int maxArgs; // -1: options follow
        Handler handler;
    };
    static const Command kCommands[];

    int usage(const QString& message)
    {
        m_err << "lumiveil-reg: " << message << "\n" << kUsage;
        m_err.flush();
        return kExitUsage;
    }
    int fail(const QString& message)
    {
        m_err << "lumiveil-reg: " << message << "\n";
        m_err.flush();
        return kExitFailed;
    }

    int get(const QStringList& args);
    int set(const QStringList& args);
    int remove(const QStringList& args);
    int list(const QStringList& args);
    int exportKey(const QStringList& args);
    int selfCheck(const QStringList& args);

    LSTATUS openKey(const KeyPath& path, REGSAM access, CRegKey* key);
    LSTATUS valueNames(CRegKey& key, QStringList* names);
    LSTATUS subKeyNames(CRegKey& key, QStringList* names);
    // Parses a KEY argument and opens it for reading; kExitOk, or the code already reported.
    int openKeyArg(const QString& text, KeyPath* path, CRegKey* key);
    int readFailure(const QString& name, const KeyPath& path, LSTATUS status);
    LSTATUS exportTree(const QString& displayPath, CRegKey& key, QTextStream& out);
    QString checkScratchKey();

    QTextStream& m_out;
    QTextStream& m_err;
};

// Commands are looked up by exact, case-sensitive name.
const Tool::Command Tool::kCommands[] = {
    { "get", 2, 2, &Tool::get },
    { "set", 2, -1, &Tool::set },
    { "delete", 1, 2, &Tool::remove },
    { "list", 1, 1, &Tool::list },
    { "export", 1, 1, &Tool::exportKey },
    { "selfcheck", 0, 0, &Tool::selfCheck },
};

int Tool::run(QStringList args)
{
    if (args.isEmpty())
        return usage(QStringLiteral("no command given"));
    const QString name = args.takeFirst();
    for (const Command& command : kCommands) {
        if (name != QLatin1String(command.name))
            continue;
        // "get HKCU" gives 1 argument where 2 are needed, so usage is reported before the handler
        // runs.
        if (args.size() < command.minArgs || (command.maxArgs >= 0 && args.size() > command.maxArgs))
            return usage(QStringLiteral("wrong number of arguments for %1").arg(name));
        const int code = (this->*command.handler)(args);
        // Flushes so output is written out before the exit code reaches the caller, whichever way
        // the handler ended.
        m_out.flush();
        m_err.flush();
        return code;
    }
    return usage(QStringLiteral("unknown command: %1").arg(name));
}

LSTATUS Tool::openKey(const KeyPath& path, REGSAM access, CRegKey* key)
{
    return key->Open(path.root, path.subKey, access);
}

// Collects the names an enumeration call gives for index 0, 1, ... until it runs out.
LSTATUS enumNames(const std::function<LSTATUS(DWORD, char16_t*, DWORD*)>& enumerate, QStringList* names)
{
    // Names are appended to *names, which is not cleared first; ERROR_NO_MORE_ITEMS is the normal
    // end, and any other failure returns its status with the names gathered so far.
    std::vector<char16_t> buffer(kNameBufferChars);
    for (DWORD index = 0;; ++index) {
        // Reset every round because each call overwrites chars with the length of the name it
        // returned.
        DWORD chars = kNameBufferChars;
        const LSTATUS status = enumerate(index, buffer.data(), &chars);
        if (status == ERROR_NO_MORE_ITEMS)
            return ERROR_SUCCESS;
        if (status != ERROR_SUCCESS)
            return status;
        *names << QString::fromUtf16(buffer.data(), chars);
    }
}

LSTATUS Tool::valueNames(CRegKey& key, QStringList* names)
{
    // The three null pointers ask for the value's name only, not its type or data.
    return enumNames([&key](DWORD index, char16_t* name,
                         DWORD* chars) { return RegEnumValue(key, index, name, chars, nullptr, nullptr, nullptr); },
        names);
}

LSTATUS Tool::subKeyNames(CRegKey& key, QStringList* names)
{
    return enumNames(
        [&key](DWORD index, char16_t* name, DWORD* chars) { return RegEnumKeyEx(key, index, name, chars); }, names);
}

// A parse error exits through usage (2) and an open failure through fail (1); callers stop on
// anything other than kExitOk.
int Tool::openKeyArg(const QString& text, KeyPath* path, CRegKey* key)
{
    QString error;
    if (!parseKey(text, path, &error))
        return usage(error);
    const LSTATUS status = openKey(*path, KEY_READ, key);
    if (status != ERROR_SUCCESS)
        return fail(QStringLiteral("cannot open %1: %2").arg(path->display(), statusText(status)));
    return kExitOk;
}

int Tool::readFailure(const QString& name, const KeyPath& path, LSTATUS status)
{
    return fail(QStringLiteral("cannot read value \"%1\" of %2: %3").arg(name, path.display(), statusText(status)));
}

int Tool::get(const QStringList& args)
{
    KeyPath path;
    CRegKey key;
    if (const int code = openKeyArg(args.at(0), &path, &key); code != kExitOk)
        return code;
    DWORD type = REG_NONE;
    QByteArray data;
    // args.at(1) is NAME; the value is printed as the lines DisplayLines returns for its type.
    const LSTATUS status = key.QueryValue(args.at(1), &type, &data);
    if (status != ERROR_SUCCESS)
        return readFailure(args.at(1), path, status);
    for (const QString& line : DisplayLines(type, data))
        m_out << line << "\n";
    return kExitOk;
}

int Tool::set(const QStringList& args)
{
    KeyPath path;
    QString error;
    if (!parseKey(args.at(0), &path, &error))
        return usage(error);
    const QString name = args.at(1);
    std::optional<DWORD> type;
    QStringList data;
    // Options come as "--type=dword" or "--type dword"; --data may repeat and keeps its order.
    for (qsizetype i = 2; i < args.size(); ++i) {
        QString option = args.at(i);
        QString argument;
        const qsizetype equals = option.indexOf(QLatin1Char('='));
        // Only an argument starting with "--" and holding "=" after its first character is split;
        // anything else takes the next argument as its value.
        if (option.startsWith(QStringLiteral("--")) && equals > 0) {
            argument = option.mid(equals + 1);
            option.truncate(equals);
        } else if (i + 1 < args.size()) {
            argument = args.at(++i);
        } else {
            // The last option has no value after it.
            return usage(QStringLiteral("%1 needs an argument").arg(option));
        }
        if (option == QLatin1String("--type")) {
            if (type)
                return usage(QStringLiteral("--type given twice"));
            type = TypeFromOption(argument);
            if (!type)
                return usage(QStringLiteral("unknown type: %1").arg(argument));
        } else if (option == QLatin1String("--data")) {
            data << argument;
        } else {
            return usage(QStringLiteral("unknown option: %1").arg(option));
        }
    }
    if (!type)
        return usage(QStringLiteral("--type is required"));
    QByteArray bytes;
    // The data is encoded before the registry is touched, so bad --data creates no key and writes
    // nothing.
    if (!EncodeValue(*type, data, &bytes, &error))
        return usage(error);
    // Under HKU a sub-key with no backslash is the root itself or one direct child; "HKU\X" is
    // refused, while "HKU\X\Software" is allowed.
    if (path.root == HKEY_USERS && !path.subKey.contains(QLatin1Char('\\')))
        return usage(QStringLiteral("values cannot be set on %1").arg(path.display()));

    CRegKey key;
    // Opens the key, creating it when absent, with write access for the value below.
    LSTATUS status = key.Create(path.root, path.subKey, KEY_READ | KEY_WRITE);
    if (status != ERROR_SUCCESS)
        return fail(QStringLiteral("cannot create %1: %2").arg(path.display(), statusText(status)));
    // Writes EncodeValue's bytes exactly as produced, under the chosen type.
    status = RegSetValueEx(key, name, *type, bytes.constData(), DWORD(bytes.size()));
    if (status != ERROR_SUCCESS)
        return fail(
            QStringLiteral("cannot write value \"%1\" of %2: %3").arg(name, path.display(), statusText(status)));
    return kExitOk;
}

int Tool::remove(const QStringList& args)
{
    KeyPath path;
    QString error;
    if (!parseKey(args.at(0), &path, &error))
        return usage(error);
    // With NAME, only that value goes, so the key is opened with KEY_SET_VALUE; without it, the
    // key and every key below it are deleted.
    if (args.size() == 2) {
        CRegKey key;
        LSTATUS status = openKey(path, KEY_READ | KEY_SET_VALUE, &key);
        if (status == ERROR_SUCCESS)
            status = key.DeleteValue(args.at(1));
        if (status != ERROR_SUCCESS)
            return fail(QStringLiteral("cannot delete value \"%1\" of %2: %3")
                            .arg(args.at(1), path.display(), statusText(status)));
        return kExitOk;
    }
    // "HKCU" and "HKCU\" both leave an empty sub-key and are refused here.
    if (path.subKey.isEmpty())
        return usage(QStringLiteral("refusing to delete a whole root: %1").arg(path.display()));
    const LSTATUS status = RegDeleteTree(path.root, path.subKey);
    if (status != ERROR_SUCCESS)
        return fail(QStringLiteral("cannot delete %1: %2").arg(path.display(), statusText(status)));
    return kExitOk;
}

int Tool::list(const QStringList& args)
{
    KeyPath path;
    QString error;
    if (!parseKey(args.at(0), &path, &error))
        return usage(error);
    CRegKey key;
    LSTATUS status = openKey(path, KEY_READ, &key);
    QStringList keys;
    QStringList values;
    // All names are collected before anything is printed, so an enumeration failure prints only
    // the error.
    if (status == ERROR_SUCCESS)
        status = subKeyNames(key, &keys);
    if (status == ERROR_SUCCESS)
        status = valueNames(key, &values);
    if (status != ERROR_SUCCESS)
        return fail(QStringLiteral("cannot list %1: %2").arg(path.display(), statusText(status)));
    // Sub-keys are printed first, each with a trailing backslash, then one tab-separated line per
    // value.
    for (const QString& name : keys)
        m_out << name << "\\\n";
    for (const QString& name : values) {
        DWORD type = REG_NONE;
        QByteArray data;
        // A value that cannot be read ends the listing with an error after the earlier lines have
        // already been printed.
        if ((status = key.QueryValue(name, &type, &data)) != ERROR_SUCCESS)
            return readFailure(name, path, status);
        // The empty name is the key's default value; multi-line data is joined on one line with a
        // literal "\0".
        m_out << (name.isEmpty() ? QStringLiteral("(Default)") : name) << "\t" << TypeName(type) << "\t"
              << DisplayLines(type, data).join(QStringLiteral("\\0")) << "\n";
    }
    return kExitOk;
}

LSTATUS Tool::exportTree(const QString& displayPath, CRegKey& key, QTextStream& out)
{
    QStringList values;
    QStringList keys;
    // Both name lists are read before the header is written, so a failed enumeration adds nothing
    // for this key.
    LSTATUS status = valueNames(key, &values);
    if (status == ERROR_SUCCESS)
        status = subKeyNames(key, &keys);
    if (status != ERROR_SUCCESS)
        return status;
    // Each key writes its header, its values and a blank line, then each sub-key in turn, depth
    // first, with the path extended by "\name".
    out << "[" << displayPath << "]\n";
    for (const QString& name : values) {
        DWORD type = REG_NONE;
        QByteArray data;
        if ((status = key.QueryValue(name, &type, &data)) != ERROR_SUCCESS)
            return status;
        out << ExportLine(name, type, data) << "\n";
    }
    out << "\n";
    for (const QString& name : keys) {
        CRegKey child;
        // The child is opened relative to the parent's handle and closed when it goes out of scope
        // at the end of each round, so only one handle per level is open at a time.
        if ((status = child.Open(key, name, KEY_READ)) != ERROR_SUCCESS)
            return status;
        if ((status = exportTree(displayPath + QLatin1Char('\\') + name, child, out)) != ERROR_SUCCESS)
            return status;
    }
    return ERROR_SUCCESS;
}

int Tool::exportKey(const QStringList& args)
{
    KeyPath path;
    CRegKey key;
    if (const int code = openKeyArg(args.at(0), &path, &key); code != kExitOk)
        return code;
    LSTATUS status = ERROR_SUCCESS;
    // Collect first, so that a failure half-way prints an error and no partial file.
    QString text;
    {
        // Closing the block destroys the stream, which flushes any pending output into text before
        // it is checked and printed.
        QTextStream buffer(&text);
        buffer << "REGEDIT4\n\n";
        status = exportTree(path.display(), key, buffer);
    }
    if (status != ERROR_SUCCESS)
        return fail(QStringLiteral("cannot export %1: %2").arg(path.display(), statusText(status)));
    m_out << text;
    return kExitOk;
}

// Writes one value of every type under a scratch key, reads each back, enumerates and
// deletes. Returns an empty string on success, else what went wrong.
QString Tool::checkScratchKey()
{
    // The process id in the name keeps self-checks run at the same time from sharing a key.
    const QString scratch = QStringLiteral("Software\\Lumiveil.SelfCheck.%1").arg(::getpid());
    CRegKey key;
    // The open and sub-key check below expect creating "Child" to leave the scratch key itself in
    // place.
    LSTATUS status = key.Create(HKEY_CURRENT_USER, scratch + QStringLiteral("\\Child"));
    if (status != ERROR_SUCCESS)
        return QStringLiteral("cannot create HKEY_CURRENT_USER\\%1: %2").arg(scratch, statusText(status));
    key.Close();
    if ((status = key.Open(HKEY_CURRENT_USER, scratch)) != ERROR_SUCCESS)
        return QStringLiteral("cannot open the scratch key: %1").arg(statusText(status));

    const QStringList multi { QStringLiteral("one"), QStringLiteral("twö") };
    const QByteArray binary("\x00\x01\xfe\xff", 4);
    QString problem;
    // Only the first failed check is kept as the problem.
    const auto expect = [&](bool good, const char* what) {
        if (problem.isEmpty() && !good)
            problem = QStringLiteral("%1 did not read back").arg(QLatin1String(what));
    };
    // The write results are ignored; a failed write shows up as a failed read-back below.
    key.SetStringValue(QString(), QStringLiteral("default"));
    key.SetStringValue(QStringLiteral("Sz"), QStringLiteral("text \u00e9\u4e2d"));
    key.SetStringValue(QStringLiteral("Expand"), QStringLiteral("%HOME%/x"), REG_EXPAND_SZ);
    key.SetDWORDValue(QStringLiteral("Dword"), 0xDEADBEEF);
    key.SetQWORDValue(QStringLiteral("Qword"), 0x0123456789ABCDEFull);
    key.SetBinaryValue(QStringLiteral("Binary"), binary);
    key.SetMultiStringValue(QStringLiteral("Multi"), multi);

    QString text;
    DWORD dword = 0;
    QWORD qword = 0;
    QByteArray bytes;
    QStringList items;
    expect(key.QueryStringValue(QString(), &text) == ERROR_SUCCESS && text == QStringLiteral("default"), "default");
    // The names are asked for in a different case ("SZ", "expand"), so these checks also require
    // that value names match regardless of case.
    expect(key.QueryStringValue(QStringLiteral("SZ"), &text) == ERROR_SUCCESS
            && text == QStringLiteral("text \u00e9\u4e2d"),
        "REG_SZ");
    expect(key.QueryStringValue(QStringLiteral("expand"), &text) == ERROR_SUCCESS && text == QStringLiteral("%HOME%/x"),
        "REG_EXPAND_SZ");
    expect(key.QueryDWORDValue(QStringLiteral("Dword"), &dword) == ERROR_SUCCESS && dword == 0xDEADBEEF, "REG_DWORD");
    expect(key.QueryQWORDValue(QStringLiteral("Qword"), &qword) == ERROR_SUCCESS && qword == 0x0123456789ABCDEFull,
        "REG_QWORD");
    expect(key.QueryBinaryValue(QStringLiteral("Binary"), &bytes) == ERROR_SUCCESS && bytes == binary, "REG_BINARY");
    expect(
        key.QueryMultiStringValue(QStringLiteral("Multi"), &items) == ERROR_SUCCESS && items == multi, "REG_MULTI_SZ");
    QStringList names;
    QStringList children;
    // Seven values were written, counting the default value with the empty name.
    expect(valueNames(key, &names) == ERROR_SUCCESS && names.size() == 7, "the value list");
    expect(subKeyNames(key, &children) == ERROR_SUCCESS && children == QStringList { QStringLiteral("Child") },
        "the sub-key list");
    key.Close();

    status = RegDeleteTree(HKEY_CURRENT_USER, scratch);
    if (problem.isEmpty() && status != ERROR_SUCCESS)
        problem = QStringLiteral("cannot delete the scratch key: %1").arg(statusText(status));
    // After a successful delete, opening the key must fail with ERROR_FILE_NOT_FOUND.
    if (problem.isEmpty() && key.Open(HKEY_CURRENT_USER, scratch, KEY_READ) != ERROR_FILE_NOT_FOUND)
        problem = QStringLiteral("the scratch key is still there after deleting it");
    // A second delete whose result is ignored, so the scratch key is gone even when a check above
    // failed.
    RegDeleteTree(HKEY_CURRENT_USER, scratch);
    return problem;
}

int Tool::selfCheck(const QStringList&)
{
    const QString problem = checkScratchKey();
    // Exits with 1 and the first problem found, otherwise prints the pass line and exits with 0.
    if (!problem.isEmpty())
        return fail(QStringLiteral("registry self-check failed: %1").arg(problem));
    m_out << "registry self-check passed\n";
    return kExitOk;
}

} // namespace

int runRegTool(QStringList args, QTextStream& out, QTextStream& err)
{
    // args must begin with the command name, so any program name has to be removed before this
    // call.
    Tool tool(out, err);
    return tool.run(std::move(args));
}

} // namespace Platform
