#pragma once

// Paints the items of a property list while it is open: each item's text in its own colour
// (the model's foreground role), the current item on the highlight colour lightened towards
// white so the coloured text stays readable, the others on the window colour.

#include <QStyledItemDelegate>

namespace Settings {

class CPropertyItemDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

} // namespace Settings
