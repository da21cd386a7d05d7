#include "agent/editor/controls/PropertyItemDelegate.h"

#include "agent/editor/controls/PropertyControls.h"

#include <QPainter>

namespace Settings {

namespace {

// The text's inset inside its item rectangle, in pixels.
constexpr int kInsetX = 2;
constexpr int kInsetY = 1;

} // namespace

void CPropertyItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // The view marks the item under the mouse or the keyboard as selected.
    const bool current = option.state & QStyle::State_Selected;
    painter->save();
    painter->fillRect(
        option.rect, current ? CurrentItemBackground(option.palette) : option.palette.color(QPalette::Base));

    const QVariant foreground = index.data(Qt::ForegroundRole);
    const QColor color = foreground.canConvert<QBrush>() ? foreground.value<QBrush>().color() : QColor(Qt::black);
    painter->setPen(color);
    painter->setFont(option.font);
    painter->drawText(option.rect.adjusted(kInsetX, kInsetY, -kInsetX, -kInsetY),
        Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, index.data(Qt::DisplayRole).toString());
    painter->restore();
}

} // namespace Settings
