#pragma once

// A text shown as a link: blue on the button-face colour, a hand cursor, and clicked() on a
// mouse click or on Space/Enter while it has the focus. A window that paints its controls'
// backgrounds (the agent's own dialogs are white) colours the link through its ancestors'
// "lookControlBackground" property, or the parent sets colours directly.

#include <QLabel>

namespace Look {

// The property an ancestor sets to the colour its controls' backgrounds should have.
inline constexpr char kControlBackgroundProperty[] = "lookControlBackground";

class CCustomLink : public QLabel {
    Q_OBJECT
public:
    explicit CCustomLink(const QString& text, QWidget* parent = nullptr);
    void SetLinkColor(const QColor& color);
    QColor LinkColor() const;
    // An explicit background; an invalid colour returns to the inherited one.
    void SetBackgroundColor(const QColor& color);
    // The background the link paints: explicit, else an ancestor's, else the button face.
    QColor BackgroundColor() const;

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void SetUnderlined(bool underlined);

    QColor m_background;
    bool m_pressed = false;
    bool m_underlined = false;
    bool m_hadOwnFont = false;
    QFont m_fontBeforeHover;
};

} // namespace Look
