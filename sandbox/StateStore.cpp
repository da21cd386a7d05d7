/*
 * Keeps the sandbox's whole state as one JSON object behind one mutex: an account array for each
 * network plus a global "faults" array. Each change works on a copy, which is edited and then
 * passed through normaliseLocked. That check covers every account list and the Google sign-in and
 * service sections; only then is the copy swapped in and written to the open file. Faults are
 * taken from an account's own list before the global one, and taking them saves the file too.
 * Methods ending in Locked expect m_mutex to be held and are called only from inside a locked
 * method.
 */
#include "sandbox/StateStore.h"

#include "common/ErrorText.h"

#include "sandbox/Faults.h"
#include "sandbox/GoogleModel.h"
#include "sandbox/LinkedInModel.h"
#include "sandbox/ServiceModel.h"
#include "sandbox/TwitterModel.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSaveFile>

#include <sys/stat.h>

namespace Sandbox {

namespace {

// A missing list is allowed. Otherwise each entry goes through validateFault, and the first
// failure is reported under where.
bool validateFaultList(const QJsonValue& value, const QString& where, QString* error)
{
    if (value.isUndefined())
        return true;
    if (!value.isArray())
        return Common::Fail(error, where + QStringLiteral(": \"faults\" must be an array"));
    for (const QJsonValue& fault : value.toArray()) {
        QString detail;
        if (!validateFault(fault.toObject(), &detail))
            return Common::Fail(error, where + QStringLiteral(": ") + detail);
    }
    return true;
}

// Facebook's list keeps the plain key "accounts", which is also the fallback for any value outside
// the enumeration.
QString listKey(StateStore::AccountList list)
{
    switch (list) {
    case StateStore::AccountList::Facebook:
        break;
    case StateStore::AccountList::Google:
        return QStringLiteral("googleAccounts");
    case StateStore::AccountList::Twitter:
        return QStringLiteral("twitterAccounts");
    case StateStore::AccountList::LinkedIn:
        return QStringLiteral("linkedinAccounts");
    }
    return QStringLiteral("accounts");
}

} // namespace

// Starts with all four lists and the global faults empty, then lets the Google and service
// normalisers add their parts; their errors go nowhere and their results are ignored.
StateStore::StateStore(Normaliser normaliser)
    : m_normaliser(std::move(normaliser))
{
    m_state["accounts"] = QJsonArray();
    m_state["googleAccounts"] = QJsonArray();
    m_state["twitterAccounts"] = QJsonArray();
    m_state["linkedinAccounts"] = QJsonArray();
    m_state["faults"] = QJsonArray();
    Google::normaliseSignIn(m_state, nullptr);
    Service::normaliseState(m_state, nullptr);
}

// A missing file is not an error: the in-memory state is kept and written out as the new file. An
// existing file must parse and normalise, otherwise neither the state nor the file setting
// changes.
bool StateStore::open(const QString& file, QString* error)
{
    QFile in(file);
    if (in.exists()) {
        if (!in.open(QIODevice::ReadOnly))
            return Common::Fail(error, QStringLiteral("cannot read %1: %2").arg(file, in.errorString()));
        QString detail;
        if (!replaceFromJson(in.readAll(), &detail))
            return Common::Fail(error, QStringLiteral("%1: %2").arg(file, detail));
    }
    // Taken only after replaceFromJson returns, because replace locks the same non-recursive mutex
    // itself.
    std::lock_guard lock(m_mutex);
    m_file = file;
    return persistLocked(error);
}

// Only a JSON object is accepted; parse errors, arrays and scalars fail before any state is
// touched.
bool StateStore::replaceFromJson(const QByteArray& json, QString* error)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return Common::Fail(error, QStringLiteral("invalid JSON: %1").arg(parseError.errorString()));
    if (!document.isObject())
        return Common::Fail(error, QStringLiteral("the state must be a JSON object"));
    return replace(document.object(), error);
}

// Normalises a copy, so a rejected state leaves the current one untouched.
bool StateStore::replace(const QJsonObject& state, QString* error)
{
    QJsonObject normalised = state;
    std::lock_guard lock(m_mutex);
    if (!normaliseLocked(normalised, error))
        return false;
    m_state = normalised;
    return persistLocked(error);
}

QJsonObject StateStore::snapshot() const
{
    std::lock_guard lock(m_mutex);
    return m_state;
}

std::optional<QJsonObject> StateStore::account(const QString& id, AccountList list) const
{
    std::lock_guard lock(m_mutex);
    const qsizetype index = indexOfLocked(id, list);
    if (index < 0)
        return std::nullopt;
    return m_state.value(listKey(list)).toArray().at(index).toObject();
}

// Compares case-insensitively against the trimmed argument and returns the first account that
// matches; stored e-mails are compared as stored.
std::optional<QJsonObject> StateStore::accountByEmail(const QString& email, AccountList list) const
{
    std::lock_guard lock(m_mutex);
    for (const QJsonValue& value : m_state.value(listKey(list)).toArray()) {
        const QJsonObject account = value.toObject();
        if (account.value("email").toString().compare(email.trimmed(), Qt::CaseInsensitive) == 0)
            return account;
    }
    return std::nullopt;
}

// Replaces the account with the same id or appends it, then normalises the whole state. An account
// that fails its network's normaliser or shares an e-mail with another is refused, and nothing
// changes.
bool StateStore::putAccount(QJsonObject account, QString* error, AccountList list)
{
    std::lock_guard lock(m_mutex);
    QJsonObject state = m_state;
    QJsonArray accounts = state.value(listKey(list)).toArray();
    const qsizetype index = indexOfLocked(account.value("id").toString(), list);
    if (index < 0)
        accounts.append(account);
    else
        accounts[index] = account;
    state[listKey(list)] = accounts;
    if (!normaliseLocked(state, error))
        return false;
    m_state = state;
    return persistLocked(error);
}

// Returns false when id is unknown or the changed state fails normalising or saving, and the
// reason is not reported. When change returns false, nothing is stored and the result is true.
bool StateStore::updateAccount(const QString& id, const std::function<bool(QJsonObject&)>& change, AccountList list)
{
    std::lock_guard lock(m_mutex);
    const qsizetype index = indexOfLocked(id, list);
    if (index < 0)
        return false;
    QJsonObject state = m_state;
    QJsonArray accounts = state.value(listKey(list)).toArray();
    QJsonObject account = accounts.at(index).toObject();
    if (!change(account))
        return true;
    accounts[index] = account;
    state[listKey(list)] = accounts;
    if (!normaliseLocked(state, nullptr))
        return false;
    m_state = state;
    return persistLocked(nullptr);
}

// Works like updateAccount but over the whole state, and passes a failure's reason back in error.
bool StateStore::updateState(const std::function<bool(QJsonObject&)>& change, QString* error)
{
    std::lock_guard lock(m_mutex);
    QJsonObject state = m_state;
    if (!change(state))
        return true;
    if (!normaliseLocked(state, error))
        return false;
    m_state = state;
    return persistLocked(error);
}

// Looks in the account's own faults first when accountId is given and found, and falls back to the
// global list only when the account yields nothing. A save failure is ignored and the fault is
// still returned.
std::optional<QJsonObject> StateStore::takeFault(
    const QString& accountId, const QString& kind, const QString& target, AccountList list)
{
    std::lock_guard lock(m_mutex);
    QJsonArray accounts = m_state.value(listKey(list)).toArray();
    const qsizetype index = accountId.isEmpty() ? -1 : indexOfLocked(accountId, list);
    if (index >= 0) {
        QJsonObject account = accounts.at(index).toObject();
        QJsonArray faults = account.value("faults").toArray();
        const QList<QJsonObject> taken = consumeFaults(faults, kind, target, false);
        if (!taken.isEmpty()) {
            account["faults"] = faults;
            accounts[index] = account;
            m_state[listKey(list)] = accounts;
            persistLocked(nullptr);
            return taken.first();
        }
    }
    QJsonArray faults = m_state.value("faults").toArray();
    const QList<QJsonObject> taken = consumeFaults(faults, kind, target, false);
    if (taken.isEmpty())
        return std::nullopt;
    m_state["faults"] = faults;
    persistLocked(nullptr);
    return taken.first();
}

// Collects every match from both lists, the account's first, and saves only when something was
// taken.
QList<QJsonObject> StateStore::takeFaults(
    const QString& accountId, const QString& kind, const QString& target, AccountList list)
{
    std::lock_guard lock(m_mutex);
    QList<QJsonObject> all;
    QJsonArray accounts = m_state.value(listKey(list)).toArray();
    const qsizetype index = accountId.isEmpty() ? -1 : indexOfLocked(accountId, list);
    if (index >= 0) {
        QJsonObject account = accounts.at(index).toObject();
        QJsonArray faults = account.value("faults").toArray();
        all << consumeFaults(faults, kind, target, true);
        account["faults"] = faults;
        accounts[index] = account;
        m_state[listKey(list)] = accounts;
    }
    QJsonArray faults = m_state.value("faults").toArray();
    all << consumeFaults(faults, kind, target, true);
    m_state["faults"] = faults;
    if (!all.isEmpty())
        persistLocked(nullptr);
    return all;
}

// Runs the global faults check first, the Google sign-in after the Google accounts, and the
// service section last. The first failure stops the rest and can leave state half-normalised, so
// callers pass a copy and discard it on failure.
bool StateStore::normaliseLocked(QJsonObject& state, QString* error) const
{
    if (!validateFaultList(state.value("faults"), QStringLiteral("state"), error))
        return false;
    if (!normaliseListLocked(state, AccountList::Facebook, error)
        || !normaliseListLocked(state, AccountList::Google, error) || !Google::normaliseSignIn(state, error)
        || !normaliseListLocked(state, AccountList::Twitter, error)
        || !normaliseListLocked(state, AccountList::LinkedIn, error) || !Service::normaliseState(state, error))
        return false;
    // Covers states with no "faults" key, which validateFaultList accepts.
    if (!state.contains("faults"))
        state["faults"] = QJsonArray();
    return true;
}

// A missing list is read as empty and written back, so after normalising every list key is present
// as an array.
bool StateStore::normaliseListLocked(QJsonObject& state, AccountList list, QString* error) const
{
    const QString key = listKey(list);
    if (state.contains(key) && !state.value(key).isArray())
        return Common::Fail(error, QStringLiteral("\"%1\" must be an array").arg(key));
    Normaliser normaliser = m_normaliser;
    // Facebook accounts keep their old names in messages; the others say which list they are in.
    QString noun = QStringLiteral("account");
    if (list == AccountList::Google) {
        normaliser = Google::normaliseAccount;
        noun = QStringLiteral("Google account");
    } else if (list == AccountList::Twitter) {
        normaliser = Twitter::normaliseAccount;
        noun = QStringLiteral("Twitter account");
    } else if (list == AccountList::LinkedIn) {
        normaliser = LinkedIn::normaliseAccount;
        noun = QStringLiteral("LinkedIn account");
    }
    QJsonArray accounts = state.value(key).toArray();
    QStringList ids;
    QStringList emails;
    for (qsizetype i = 0; i < accounts.size(); ++i) {
        // Positions in messages count from zero, e.g. "Google account 0: duplicate id g1".
        const QString where = QStringLiteral("%1 %2").arg(noun).arg(i);
        if (!accounts.at(i).isObject())
            return Common::Fail(error, where + QStringLiteral(" is not an object"));
        QJsonObject account = accounts.at(i).toObject();
        QString detail;
        if (!normaliser(account, &detail))
            return Common::Fail(error, where + QStringLiteral(": ") + detail);
        if (!validateFaultList(account.value("faults"), where, error))
            return false;
        // Ids must be unique, empty ones included. E-mails are compared lowercased, so two that
        // differ only in letter case clash, though the stored spelling is left as it was.
        const QString id = account.value("id").toString();
        const QString email = account.value("email").toString().toLower();
        if (ids.contains(id))
            return Common::Fail(error, where + QStringLiteral(": duplicate id %1").arg(id));
        // An e-mail is optional on some sites (Twitter signs in by screen name too).
        if (!email.isEmpty() && emails.contains(email))
            return Common::Fail(error, where + QStringLiteral(": duplicate e-mail"));
        ids << id;
        emails << email;
        accounts[i] = account;
    }
    state[key] = accounts;
    return true;
}

// Without an open file the state lives in memory only and this succeeds.
bool StateStore::persistLocked(QString* error)
{
    if (m_file.isEmpty())
        return true;
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves the previous file whole.
    QSaveFile out(m_file);
    if (!out.open(QIODevice::WriteOnly))
        return Common::Fail(error, QStringLiteral("cannot write %1: %2").arg(m_file, out.errorString()));
    // The accounts' passwords are in it: the owner's alone, from the first byte.
    if (::fchmod(out.handle(), S_IRUSR | S_IWUSR) != 0)
        return Common::Fail(error, QStringLiteral("cannot make %1 private to its owner").arg(m_file));
    out.write(QJsonDocument(m_state).toJson(QJsonDocument::Indented));
    if (!out.commit())
        return Common::Fail(error, QStringLiteral("cannot write %1: %2").arg(m_file, out.errorString()));
    return true;
}

// Linear search by exact id, returning -1 when absent; it reads m_state, so the caller must hold
// m_mutex.
qsizetype StateStore::indexOfLocked(const QString& id, AccountList list) const
{
    const QJsonArray accounts = m_state.value(listKey(list)).toArray();
    for (qsizetype i = 0; i < accounts.size(); ++i) {
        if (accounts.at(i).toObject().value("id").toString() == id)
            return i;
    }
    return -1;
}

} // namespace Sandbox
