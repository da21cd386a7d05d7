#pragma once

// The owner-drawn push button of every window: a face with bevelled edges in one of three
// colour schemes (normal, pressed, disabled) and white bold text.

#include "agent/editor/look/LookColors.h"

#include <QPushButton>

#include <array>

namespace Look {

class CCustomButton : public QPushButton {
    Q_OBJECT
public:
    explicit CCustomButton(const QString& text, QWidget* parent = nullptr);
    enum class Scheme { Normal, Pressed, Disabled };
    // The fifteen colours of a scheme (COLORREF values), indexed as the drawing uses them.
    static const std::array<COLORREF, 15>& SchemeColors(Scheme scheme);
    Scheme CurrentScheme() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace Look
