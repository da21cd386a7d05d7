#pragma once

// The worker thread of one browser host object: it owns the host's tab and runs the
// navigation handler, step by step with its progress markers and waits. Calls that only read
// the browser (GetDocument, IsBusy, Stop) go to the tab from the object's thread directly,
// also while a navigation waits here.

#include "browserhost/BrowserTab.h"
#include "common/Thread.h"

#include <QString>

#include <atomic>
#include <memory>
#include <mutex>

namespace BrowserHost {

struct NavigationSettings {
    // Hosts whose lower-case name contains this take the blank-page route; empty: none do.
    QString googleDomain = QStringLiteral("google.com");
};

// The configured settings: the value "GoogleDomain" under the product's BrowserHost key of
// the current user, else the default above.
NavigationSettings LoadNavigationSettings();

class CBrowserWorker final : public CThread {
public:
    explicit CBrowserWorker(NavigationSettings settings);
    ~CBrowserWorker() override;

    // The tab opened by InitInstance; null when no browser could be set up.
    std::shared_ptr<CBrowserTab> Tab() const { return m_tab; }

    // Stores the address and has the worker navigate to it.
    void RequestNavigation(const QString& url);
    // True from RequestNavigation until the navigation handler has ended (also while it stops
    // and repeats a navigation): until the browser has been asked to load the address, the tab
    // still shows the previous document, which must not be taken for the new one.
    bool IsNavigationRequested() const { return m_requested.load() > 0 || m_navigating.load() > 0; }
    QString ProgressMarker() const;
    int NavigationCount() const { return m_navigations; }

    bool InitInstance() override;
    void ExitInstance() override;
    void OnThreadMessage(
        Platform::HWND hwnd, Platform::UINT message, Platform::WPARAM wParam, Platform::LPARAM lParam) override;

private:
    void navigate();
    bool navigateTab(const QString& url);
    // Dispatches what waits in the thread's queue, then waits briefly for news from the
    // browser so that the handler's waits do not spin. false when the thread must end.
    bool pump();
    void setMarker(const char* marker);
    QString pendingAddress() const;

    NavigationSettings m_settings;
    std::shared_ptr<CBrowserTab> m_tab;
    mutable std::mutex m_mutex;
    QString m_pendingAddress;
    QString m_marker;
    std::atomic<int> m_navigations { 0 };
    std::atomic<int> m_requested { 0 };
    std::atomic<int> m_navigating { 0 };
};

} // namespace BrowserHost
