#pragma once

#include <QJsonObject>
#include <QString>

#include <functional>
#include <mutex>
#include <optional>

namespace Sandbox {

// The sandbox's whole state: accounts (with their passwords, ids, names and every setting's
// value) and fault switches, as one JSON document. Every change can be written back to a state
// file so that a test or a person can inspect it; the HTTP threads share one store, so every
// access goes through its lock.
//
// Document shape: { "accounts": [ {account}, ... ], "googleAccounts": [ {account}, ... ],
// "googleSignIn": {options}, "twitterAccounts": [ {account}, ... ], "linkedinAccounts": [ {account},
// ... ], "faults": [ {fault}, ... ], "service": {...}, "serviceProxy": {...} }.
// Facebook accounts are checked and completed with defaults by the normaliser given at
// construction, Google accounts by the Google model's (sandbox/GoogleModel.h), Twitter accounts
// by the Twitter model's (sandbox/TwitterModel.h), LinkedIn accounts by the LinkedIn model's
// (sandbox/LinkedInModel.h), the maker's service and its proxy by sandbox/ServiceModel.h.
class StateStore {
public:
    using Normaliser = std::function<bool(QJsonObject& account, QString* error)>;

    // Which site's accounts a call means: "accounts" or "googleAccounts" of the document.
    enum class AccountList {
        Facebook,
        Google,
        Twitter, // "twitterAccounts"
        LinkedIn, // "linkedinAccounts"
    };

    explicit StateStore(Normaliser normaliser);

    // Uses file as the persistent state: loads it when it exists and writes every change to it.
    bool open(const QString& file, QString* error = nullptr);

    // Replaces the whole state (checked and normalised); persisted when a file is open.
    bool replace(const QJsonObject& state, QString* error = nullptr);
    bool replaceFromJson(const QByteArray& json, QString* error = nullptr);

    QJsonObject snapshot() const;

    std::optional<QJsonObject> account(const QString& id, AccountList list = AccountList::Facebook) const;
    std::optional<QJsonObject> accountByEmail(const QString& email, AccountList list = AccountList::Facebook) const;

    // Inserts or replaces the account with the same id (checked and normalised).
    bool putAccount(QJsonObject account, QString* error = nullptr, AccountList list = AccountList::Facebook);

    // Runs change on the stored account under the lock; change returns whether it changed
    // anything, and a change is normalised and persisted. False when the account is unknown
    // or the change leaves an invalid account (the old one then stays).
    bool updateAccount(
        const QString& id, const std::function<bool(QJsonObject&)>& change, AccountList list = AccountList::Facebook);

    // Runs change on the whole document under the lock (for the keys that are no account
    // list, such as "service"); change returns whether it changed anything, and a change is
    // normalised and persisted. False when the change leaves an invalid state (the old one
    // then stays).
    bool updateState(const std::function<bool(QJsonObject&)>& change, QString* error = nullptr);

    // Takes the first fault of kind whose page filter matches target: the account's own
    // faults first, then the global ones. A fault with "times" is used up after that many
    // uses and then removed.
    std::optional<QJsonObject> takeFault(
        const QString& accountId, const QString& kind, const QString& target, AccountList list = AccountList::Facebook);

    // Takes every matching fault of kind (each use counted), in the same order.
    QList<QJsonObject> takeFaults(
        const QString& accountId, const QString& kind, const QString& target, AccountList list = AccountList::Facebook);

private:
    bool normaliseLocked(QJsonObject& state, QString* error) const;
    bool normaliseListLocked(QJsonObject& state, AccountList list, QString* error) const;
    bool persistLocked(QString* error);
    qsizetype indexOfLocked(const QString& id, AccountList list = AccountList::Facebook) const;

    Normaliser m_normaliser;
    mutable std::mutex m_mutex;
    QJsonObject m_state;
    QString m_file;
};

} // namespace Sandbox
