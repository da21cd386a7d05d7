#include "agent/editor/look/CustomProgressCtrl.h"

#include "agent/editor/look/LookColors.h"

#include <QPainter>

#include <algorithm>

namespace Look {

namespace {

constexpr int kBlockWidth = 8;
constexpr int kBlockPitch = 12;

// The share of count that the position covers, the position held inside the range.
int FilledShare(int count, int low, int high, int pos)
{
    const int range = std::max(1, high - low);
    const int done = std::clamp(pos - low, 0, range);
    return int(qint64(count) * done / range);
}

} // namespace

CCustomProgressCtrl::CCustomProgressCtrl(QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    PositionChanged();
}

void CCustomProgressCtrl::SetRange(int low, int high)
{
    m_low = low;
    m_high = high;
    PositionChanged();
}

void CCustomProgressCtrl::SetPos(int pos)
{
    m_pos = pos;
    PositionChanged();
}

void CCustomProgressCtrl::StepIt()
{
    m_pos += m_step;
    if (m_pos > m_high)
        m_pos = m_low + (m_pos - m_high);
    PositionChanged();
}

void CCustomProgressCtrl::PositionChanged()
{
    setAccessibleDescription(QStringLiteral("%1%").arg(FilledShare(100, m_low, m_high, m_pos)));
    update();
}

int CCustomProgressCtrl::BlockCount() const
{
    return std::max(0, (width() + 4) / kBlockPitch);
}

int CCustomProgressCtrl::FilledBlocks() const
{
    return FilledShare(BlockCount(), m_low, m_high, m_pos);
}

QRect CCustomProgressCtrl::BlockRect(int index) const
{
    return QRect(index * kBlockPitch, 0, kBlockWidth, height());
}

QSize CCustomProgressCtrl::sizeHint() const
{
    return QSize(20 * kBlockPitch - 4, 16);
}

// Qt's backing store already paints off-screen, so a fast-moving position never shows a
// half-drawn row of blocks; the blocks are drawn straight onto the widget.
void CCustomProgressCtrl::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setBrush(Qt::NoBrush);
    const int count = BlockCount();
    const int filled = FilledBlocks();
    for (int i = 0; i < count; ++i) {
        const QRect block = BlockRect(i);
        const bool isFilled = i < filled;
        if (isFilled)
            p.fillRect(block, FromColorRef(kProgressFillColorRef));
        p.setPen(FromColorRef(isFilled ? kProgressFrameColorRef : kProgressEmptyFrameColorRef));
        // A stroked QRect covers one pixel more than its size: shrink by one for the frame.
        p.drawRect(block.adjusted(0, 0, -1, -1));
    }
}

} // namespace Look
