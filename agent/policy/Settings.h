#pragma once

// The application-wide settings: the current account and the properties of the four
// networks, with the operations that move policies between the properties, the account's
// registry key, restore points, policy files and the built-in presets.

#include "agent/policy/FacebookSettings.h"
#include "agent/policy/GoogleSettings.h"
#include "agent/policy/LinkedInSettings.h"
#include "agent/policy/TwitterSettings.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class CUser;

namespace Settings {

// A fresh settings object of one network (Facebook's for an unknown name).
std::unique_ptr<CBasicSiteSettings> CreateSiteSettings(const QString& network);

class CSettings {
public:
    CSettings() = default;
    CSettings(const CSettings&) = delete;
    CSettings& operator=(const CSettings&) = delete;

    // The current account.
    QString m_email;
    QString m_id;
    QString m_userName;
    QString m_orgName;
    // 1 while the current account was typed in as a new account.
    int m_newAccount = 0;
    // 1 while the account's policy has just been taken from a preset and not yet confirmed
    // from the site.
    int m_newPolicy = 1;

    CFacebookSettings m_facebook;
    CLinkedInSettings m_linkedIn;
    CTwitterSettings m_twitter;
    CGoogleSettings m_google;

    // The properties of the current network (m_orgName; Facebook when it names none).
    const PropertyMap& GetSiteSettings() const { return CurrentSiteSettings().Properties(); }
    CBasicSiteSettings& CurrentSiteSettings();
    const CBasicSiteSettings& CurrentSiteSettings() const;
    // The settings object of a network by its name; null for an unknown name.
    CBasicSiteSettings* SiteSettingsOf(const QString& network);
    const CBasicSiteSettings* SiteSettingsOf(const QString& network) const;

    static QString GetPolicyExtension(const QString& network);

    // The decrypted Policy value of the account; empty when missing or unreadable.
    static QString ReadStoredPolicy(const QString& id, const QString& network);
    bool HasStoredPolicy() const;
    bool LoadStoredPolicy();
    QString BuildPolicyDocument() const;
    // Stores the current values as the account's policy and reloads the stored values; tells
    // the policy-changed handler when the text changed. False, with nothing stored, when there
    // is no current account or the registry refuses the write.
    bool SavePolicy();
    // LoadPolicy of every property from the document; false (nothing applied) when it does
    // not parse.
    bool ApplyPolicyDocument(const QString& document);
    bool AllMatchStored() const;
    void RevertAll();
    void TakeAllSiteValues();

    // Applies a built-in preset; false when there is no preset of that id.
    bool LoadPreset(int presetId);
    bool IsPreset(int presetId) const;

    // Policy files. Import returns false and changes nothing for a file that is missing,
    // empty, too large, or not a policy document.
    bool ImportPolicy(const QString& path);
    // The decoding and parsing of ImportPolicy on bytes already read.
    bool ImportPolicyBytes(const QByteArray& bytes);
    bool ExportPolicy(const QString& path) const;

    static QStringList ListRestorePoints(const QString& network, const QString& id);
    void CreateRestorePoint(const QString& network, const QString& id) const;
    bool LoadRestorePoint(const QString& name);

    void ClearAccount();
    void ResetAll();
    // Where a review starts: ResetAll with the Facebook friends list kept (the review reads it
    // in its login phase, before its settings phase starts); the app entries go, since the
    // review rebuilds them from the page.
    void ResetAllKeepingFriends();

    // Makes a freshly logged-in account current and stores it.
    void SetUser(CUser& user);

    // Seams set by the application: the send-policy upload started when a saved policy
    // changed, whether the running job is unattended (SetUser then keeps the stored current
    // account), and the clock that names restore points.
    void SetPolicyChangedHandler(std::function<void()> handler) { m_policyChanged = std::move(handler); }
    void SetUnattendedJobQuery(std::function<bool()> query) { m_isUnattendedJob = std::move(query); }
    void SetClock(std::function<QDateTime()> clock) { m_clock = std::move(clock); }

private:
    CFacebookSettings* FacebookIfCurrent();
    const CFacebookSettings* FacebookIfCurrent() const;
    QDateTime Now() const;

    std::function<void()> m_policyChanged;
    std::function<bool()> m_isUnattendedJob;
    std::function<QDateTime()> m_clock;
};

} // namespace Settings
