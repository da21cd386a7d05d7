#pragma once

// CBrowserDlg: the window in which a person works the engine's live page while a login waits
// for them (a security check only a person can pass). The engine's browser runs out of sight;
// the dialog shows its tab through a screencast and sends the person's input into it
// (CPageView). While it is open a callback is asked every 500 ms whether the page is done; a
// non-zero answer closes the dialog with OK. The person may close it (Cancel), and the action
// that opened it may close it from outside. Closing stops the screencast, which hands the tab
// back to the engine.
//
// CBrowserDialogPrompt is how the login reaches it (Login::IBrowserDlg): one dialog per check,
// with the browser's screen and the network looked up when it is shown. Without a screen (no
// browser) or without a widgets application nothing is shown and the answer is Cancel.

#include "agent/desktop/login/PageView.h"
#include "agent/editor/look/CustomDlg.h"
#include "agent/engine/LoginDialogs.h"

#include <QTimer>

#include <functional>

namespace Engine {
class IBrowserScreen;
}

namespace Desktop {

class CBrowserDlg : public Look::CCustomDlg, public Login::IBrowserDlg {
    Q_OBJECT
public:
    static constexpr int kDialogId = 213;
    static constexpr int kCallbackMs = 500;
    // The gap around the page: 2 pixels left, right and below the caption strip; the page ends
    // 4 pixels above the window's bottom edge.
    static constexpr int kMargin = 2;

    // screen may be null: ShowModal then answers Cancel at once.
    CBrowserDlg(Engine::IBrowserScreen* screen, const QString& network, QWidget* parent = nullptr);
    ~CBrowserDlg() override;

    // Login::IBrowserDlg
    int ShowModal(Callback callback, void* data) override;
    bool IsOpen() const override { return m_open; }
    void Close(int result) override;

    // The page's area for a window of size with a caption strip ending at captionBottom.
    static QRect PageArea(const QSize& size, int captionBottom);
    CPageView* Page() const { return m_page; }

public slots:
    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void LayOutPage();
    void AskCallback();

    Engine::IBrowserScreen* m_screen;
    CPageView* m_page = nullptr;
    QTimer m_callbackTimer;
    Callback m_callback = nullptr;
    void* m_data = nullptr;
    bool m_open = false;
};

class CBrowserDialogPrompt final : public Login::IBrowserDlg {
public:
    using ScreenSource = std::function<Engine::IBrowserScreen*()>;
    using NetworkSource = std::function<QString()>;

    CBrowserDialogPrompt(ScreenSource screen, NetworkSource network, QWidget* parent = nullptr);

    int ShowModal(Callback callback, void* data) override;
    bool IsOpen() const override;
    void Close(int result) override;

private:
    ScreenSource m_screen;
    NetworkSource m_network;
    QWidget* m_parent;
    CBrowserDlg* m_shown = nullptr;
};

} // namespace Desktop
