#pragma once

// The live page inside the browser dialog: it asks the browser for a screencast of its own
// size, draws the newest picture scaled to fit (centred, aspect kept), and sends the person's
// mouse, wheel, keys and typed text into the page at the page's own coordinates.
//
// A point of the widget maps into the page through the drawn picture: the picture's rectangle
// in the widget covers the page's viewport (cssWidth x cssHeight CSS pixels). Input outside the
// picture is not sent, except the release of a button pressed inside it (clamped to the edge),
// so that a drag the page started always ends.

#include "agent/desktop/login/BrowserKeys.h"

#include <QImage>
#include <QPointF>
#include <QTimer>
#include <QWidget>

namespace Engine {
class IBrowserScreen;
}

namespace Desktop {

class CPageView : public QWidget {
    Q_OBJECT
public:
    // How often the view asks for a newer picture: about 30 pictures a second at most, and an
    // idle page costs one cheap call per tick.
    static constexpr int kFramePollMs = 33;

    CPageView(Engine::IBrowserScreen& screen, QWidget* parent = nullptr);
    ~CPageView() override;

    // Starts the screencast at the view's size in device pixels and the polling. False when the
    // browser refused.
    bool Start();
    // Stops polling and the screencast (the tab goes back to the engine). Safe to call twice.
    void Stop();
    bool IsRunning() const { return m_running; }

    // The newest picture drawn so far (null before the first) and its sequence number.
    const QImage& Picture() const { return m_picture; }
    qint64 PictureSequence() const { return m_sequence; }
    // Where the picture is drawn in the widget; empty before the first picture.
    QRectF PictureRect() const;
    // The page's CSS point under a widget point; false outside the picture or before one.
    bool ToPage(const QPointF& widgetPoint, QPointF* pagePoint) const;

    // Asks the browser for a newer picture now (the polling timer does this every tick).
    void PollFrame();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;
    // Tab and Shift+Tab move the focus inside the page, not between the dialog's widgets.
    bool focusNextPrevChild(bool next) override;

private:
    void SendMouse(const QString& type, QMouseEvent* event, int clickCount);
    void Send(const CInputCall& call);
    void RestartAfterResize();

    Engine::IBrowserScreen& m_screen;
    QTimer m_poll;
    // A resize restarts the screencast at the new size once the size has settled.
    QTimer m_resized;
    QImage m_picture;
    qint64 m_sequence = 0;
    double m_cssWidth = 0;
    double m_cssHeight = 0;
    bool m_running = false;
    // The click count of the last press, for its release.
    int m_clickCount = 0;
    Qt::MouseButtons m_pressedInside;
};

} // namespace Desktop
