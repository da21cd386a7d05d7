#pragma once

// A button of pictures: normal, pressed and, optionally, hover. Without a hover picture the
// button looks the same under the mouse (the caption strip's system button is one).

#include <QAbstractButton>
#include <QPixmap>

namespace Look {

class CCustomBitmapButton : public QAbstractButton {
    Q_OBJECT
public:
    CCustomBitmapButton(const QPixmap& normal, const QPixmap& pressed, const QPixmap& hover, QWidget* parent = nullptr);
    // The picture the button shows now.
    const QPixmap& CurrentPicture() const;
    QSize sizeHint() const override;

signals:
    void doubleClicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void SetHovered(bool hovered);

    QPixmap m_normal;
    QPixmap m_pressed;
    QPixmap m_hover;
    bool m_hovered = false;
};

} // namespace Look
