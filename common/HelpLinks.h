#pragma once

// Help links: dialogs and pages register a help address (a page path of the help site) per
// control; a click on the control opens base address + path in the desktop's web browser.
//
// The help site's base address is the machine setting HKLM "Software\Vantorel\Lumiveil",
// string value "HelpSiteBase"; without a usable one (only http and https with a host are
// accepted) it is kDefaultHelpSiteBase.

#include <QHash>
#include <QString>

// Opens an address in the desktop's default browser. A seam: tests pass a recording fake.
class IUrlOpener {
public:
    virtual ~IUrlOpener() = default;
    virtual bool OpenUrl(const QString& url) = 0;
};

// Runs "xdg-open <url>" detached, the URL as the single argument (no shell in between).
class CXdgUrlOpener final : public IUrlOpener {
public:
    bool OpenUrl(const QString& url) override;
};

inline constexpr const char* kDefaultHelpSiteBase = "https://www.vantorel.com";

// True for an absolute http or https address with a host (strictly parsed).
bool IsWebAddress(const QString& address);
// True for an absolute http or https address with a host and no query or fragment.
bool IsValidHelpSiteBase(const QString& base);
// The configured base address without a trailing "/", or the default.
QString HelpSiteBase();
// base + address; an address that is itself an absolute http(s) address is kept as it is.
// Empty when the result is not an http or https address with a host.
QString BuildHelpUrl(const QString& base, const QString& address);

class CHelpSupportManager {
public:
    // opener: null uses the desktop's browser (CXdgUrlOpener). Not owned.
    explicit CHelpSupportManager(IUrlOpener* opener = nullptr);

    // Registers (or replaces) the help address of a control.
    void AddHelp(int controlId, const QString& address);
    bool HasHelp(int controlId) const { return m_addresses.contains(controlId); }
    // The registered address (page path) of a control; empty when none.
    QString GetAddress(int controlId) const { return m_addresses.value(controlId); }
    // The full address of a control's help page; empty when none.
    QString GetUrl(int controlId) const;

    // Opens the control's help page; false when it has none or the browser cannot start.
    bool OpenHelp(int controlId) const;
    // Opens base + address (links that are not registered to a control).
    bool OpenAddress(const QString& address) const;

private:
    IUrlOpener* m_opener;
    QHash<int, QString> m_addresses;
};
