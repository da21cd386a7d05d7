#pragma once

// A radio button with a picture, used for the privacy levels: a round indicator, the level's
// picture, and the text split at its first line break into a bold title line and a word-wrapped
// explanation. The whole control is clickable.

#include <QPixmap>
#include <QRadioButton>

#include <array>

namespace Look {

class CCustomRadioButton : public QRadioButton {
    Q_OBJECT
public:
    // pictures: unchecked, checked, disabled.
    CCustomRadioButton(const QString& text, const std::array<QPixmap, 3>& pictures, QWidget* parent = nullptr);
    QString TitleLine() const;
    QString ExplanationText() const;
    // The picture shown in the current state (checked, unchecked or disabled).
    const QPixmap& CurrentPicture() const;
    QFont TitleFont() const { return m_titleFont; }
    QFont TextFont() const { return m_textFont; }
    // Where the indicator, the picture, the title and the explanation go at a width.
    struct Layout {
        QRect indicator;
        QRect picture;
        QRect title;
        QRect explanation;
        int height = 0;
    };
    Layout LayoutFor(int width) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;

private:
    void PaintIndicator(QPainter& painter, const QRect& box) const;

    std::array<QPixmap, 3> m_pictures;
    QFont m_titleFont;
    QFont m_textFont;
};

} // namespace Look
