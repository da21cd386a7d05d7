#pragma once

// The engine's browser as a person sees and works it: pictures of the live page and input sent
// into it. The browser runs out of sight (headless or not), so a window that shows the page to
// a person (the browser dialog of a security check) draws these frames and forwards the
// person's mouse, wheel and keys.
//
// Using it from a window:
//   screen->StartScreencast(width, height);
//   every few ms: if (screen->NextFrame(shown, &frame)) { draw frame.jpeg; shown = frame.sequence; }
//   on a click: screen->DispatchInput("Input.dispatchMouseEvent", {{"type","mousePressed"}, ...});
//   when closed: screen->StopScreencast();
//
// The engine view hands one out (CFacebookView::BrowserScreen, see ViewBrowserScreen.h); its
// calls belong on the engine's thread. When the next attempt replaces the browser host, the
// pictures come from the new host and their sequence goes on growing.

#include <QByteArray>
#include <QJsonObject>
#include <QString>

namespace Engine {

// One picture of the page. Coordinates of input are CSS pixels of the page's viewport:
// a point (x, y) of the picture is (x * cssWidth / picture width, y * cssHeight / picture
// height) in the page.
struct ScreenFrame {
    qint64 sequence = 0; // grows with every frame the browser sends; 0 is "none yet"
    QByteArray jpeg; // the picture, JPEG bytes
    double cssWidth = 0; // the viewport the picture shows, in CSS pixels
    double cssHeight = 0;
};

class IBrowserScreen {
public:
    // Starts sending pictures no larger than maxWidth x maxHeight (device pixels). false when
    // there is no browser or it refused.
    virtual bool StartScreencast(int maxWidth, int maxHeight) = 0;
    // The newest picture when it is newer than sequence after; false (frame untouched) when
    // there is none newer or no screencast runs.
    virtual bool NextFrame(qint64 after, ScreenFrame* frame) = 0;
    virtual void StopScreencast() = 0;
    // Sends one input event to the page: method is "Input.dispatchMouseEvent",
    // "Input.dispatchKeyEvent" or "Input.insertText" with the DevTools parameters of that
    // method; any other method is refused. false when refused or the browser did not take it.
    virtual bool DispatchInput(const QString& method, const QJsonObject& params) = 0;

protected:
    ~IBrowserScreen() = default;
};

} // namespace Engine
