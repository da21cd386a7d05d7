#pragma once

// The caption strip at the top of every agent window: a blue gradient with the product icon
// and the window's title, and the caption buttons at its right end. Pressing the strip outside
// the buttons moves the window; double-clicking it minimizes a window that has a minimize box.

#include <QPoint>
#include <QWidget>

namespace Look {

class CCustomBitmapButton;
class CCustomDlg;
enum class CaptionGlyph;

class CCaptionStrip : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 30;

    CCaptionStrip(CCustomDlg* window, bool minimizeBox);

    CCustomBitmapButton* SystemButton() const { return m_system; }
    CCustomBitmapButton* MinimizeButton() const { return m_minimize; }
    CCustomBitmapButton* CloseButton() const { return m_close; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    CCustomBitmapButton* MakeButton(int id, const QString& name, CaptionGlyph glyph, bool hover);
    int ButtonsLeft() const;

    CCustomDlg* m_window;
    CCustomBitmapButton* m_system = nullptr;
    CCustomBitmapButton* m_minimize = nullptr;
    CCustomBitmapButton* m_close = nullptr;
    // Set while the window is moved by hand, where the platform cannot move it itself.
    bool m_dragging = false;
    QPoint m_dragOffset;
};

} // namespace Look
