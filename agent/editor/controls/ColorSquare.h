#pragma once

// A small bordered square filled with one colour: a swatch of the colour legend.

#include <QColor>
#include <QWidget>

namespace Settings {

class CColorSquare : public QWidget {
    Q_OBJECT
public:
    explicit CColorSquare(const QColor& color, QWidget* parent = nullptr);
    QColor Color() const { return m_color; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_color;
};

} // namespace Settings
