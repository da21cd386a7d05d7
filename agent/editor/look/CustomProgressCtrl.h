#pragma once

// The progress bar drawn as blocks: 8 pixels wide every 12 pixels across the width, the first
// ones filled in proportion to the position.

#include <QWidget>

namespace Look {

class CCustomProgressCtrl : public QWidget {
    Q_OBJECT
public:
    explicit CCustomProgressCtrl(QWidget* parent = nullptr);
    void SetRange(int low, int high);
    void SetPos(int pos);
    void SetStep(int step) { m_step = step; }
    // Advances by the step; past the upper end it wraps around to the lower end.
    void StepIt();
    int Pos() const { return m_pos; }
    int High() const { return m_high; }
    // How many blocks the width holds ((width + 4) / 12), and how many of them are filled
    // (count × position / range, the range taken as at least 1).
    int BlockCount() const;
    int FilledBlocks() const;
    // The rectangle of block index i (8 pixels wide, the full height).
    QRect BlockRect(int index) const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void PositionChanged();

    int m_low = 0;
    int m_high = 100;
    int m_pos = 0;
    int m_step = 10;
};

} // namespace Look
