#pragma once

// A web action: one settings page or section of a network, loaded in the browser host and
// worked through as an ordered list of steps against its document.
//
// The engine view calls Run; Run calls Start with the page and pushes the steps. A 50 ms timer
// then drives the action: while the page is not complete the page timer runs; once it is, the
// front step runs at every tick until it returns non-zero (it is then popped) or the shared
// step timer expires. The action ends by posting the completion message to the view: success
// when no step is left, failure on a step time-out or a page time-out ("navigation" when the
// browser never started loading, "loading" when the page stayed incomplete).
//
// Writing an action: derive from the network's base (CFacebookWebAction, ...), add the
// properties in the constructor, implement Run as Start(page) followed by pushing the steps,
// Clone as a fresh object of the same class, and GetName as the class's own name; register it
// with CActionRegistry under its qualified name ("Privacy::CWhoCanFollowMe").

#include "agent/engine/HtmlHelpers.h"
#include "agent/engine/TickTimer.h"

#include "platform/messages/Window.h"

#include <QString>

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

class QTimer;
class CFacebookView;
class CWebAction;

namespace Engine {
class CRunContext;
}

namespace Settings {
struct IProperty;
}

// A step: takes the page's document (empty when there is none) and the action that runs it;
// non-zero when done, 0 to be called again at the next tick.
using StepFn = int (*)(Mshtml::CDispatchDriver& document, CWebAction* action);

class CWebAction : public Platform::CWindow, public Mshtml::CHtmlHelpers {
public:
    CWebAction();
    ~CWebAction() override;

    // 1. Creates the action's window, starts the page timer, navigates (unless m_noNavigate)
    //    to url (null: a null address), starts the 50 ms timer. Non-zero on success.
    virtual int Start(const QString* url);
    int Start(const QString& url) { return Start(&url); }
    // Start on the page path of network's site (SiteAddresses.h). When the site's address
    // setting is refused, nothing is loaded and the attempt fails at once with the reason.
    int StartOnSite(const QString& network, const QString& path);
    // 2. Start with the action's page, then push its steps.
    virtual int Run() = 0;
    // 3. A new, freshly constructed object of the same class (to retry).
    virtual CWebAction* Clone() = 0;
    // 4. The class's own name, e.g. "CWhoCanFollowMe".
    virtual QString GetName() const = 0;
    // 5. Whether an update must run this action (see WebAction.cpp).
    virtual bool IsNeeded();
    // 6. Whether a failed attempt is tried again.
    virtual bool CanRetry();
    // 7. The timer handler.
    virtual void OnActionTimer(Platform::WPARAM timerId);
    // 8. Whether the document is complete (always, when m_noNavigate is set).
    virtual bool IsDocumentReady(Mshtml::CDispatchDriver& document);
    // 9. Called before the front step on every tick; 0 holds the step back for this tick.
    virtual int CheckPage(Mshtml::CDispatchDriver& document);

    // Ends the attempt at once as failed, with reason (one sentence) for the log: for what the
    // page does that the action must not go along with (it asks for the password off the site,
    // a link leads away from it).
    // Nothing happens when the attempt has ended already.
    void FailAttempt(const QString& reason);

    // The view that runs the action (its parent window). Set by the view before Run.
    void SetView(CFacebookView* view) { m_view = view; }
    CFacebookView* View() const { return m_view; }
    // The job the action works for (its view's run context). Only while the action has a view,
    // which every step and every check of the page has.
    const Engine::CRunContext& Job() const;
    // The timer id of this action's 50 ms timer: the action's own address.
    Platform::WPARAM TimerId() const { return reinterpret_cast<Platform::WPARAM>(this); }
    // A number no other action of this process has had: what the completion message names,
    // because a new action may be given the address of one that is gone.
    std::uint64_t Serial() const { return m_serial; }

    int m_noNavigate = 0;
    int m_busy = 0;
    int m_optional = 1;
    int m_retryCount = 0;
    CTickTimer m_pageTimer;
    std::vector<Settings::IProperty*> m_properties;
    std::deque<StepFn> m_steps;

protected:
    Platform::LRESULT WindowProc(Platform::UINT message, Platform::WPARAM wParam, Platform::LPARAM lParam) override;
    long BrowserHtmlWindow() override;

private:
    void Tick();
    // Ends the attempt: window gone, result logged, completion posted to the view.
    void Finish(bool succeeded, const QString& reason);
    // Fails the attempt on the page time-out, with the reason the page's state gives.
    void FailOnPageTimeOut();
    void KillTimer();

    CFacebookView* m_view = nullptr;
    std::unique_ptr<QTimer> m_timer;
    const std::uint64_t m_serial;
};
