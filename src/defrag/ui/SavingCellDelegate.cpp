/*
 * Paints every cell of the defrag results list with a highlight or base fill and centred text. In
 * the saving column it also draws a framed bar, whose width SavingBarWidth derives from that same
 * cell text, so the bar and its label agree.
 */
#include "defrag/ui/SavingCellDelegate.h"

#include "defrag/DefragFigures.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

namespace lx::defrag::ui {

int SavingBarWidth(int innerWidth, const QString& savingText) {
    const auto percent = SavingPercentOf(savingText.toStdString());
    if (!percent || innerWidth <= 0)
        return 0;
    // The percentage scales the inner width and is rounded to the nearest pixel: 200 pixels at
    // 37.5 give 75. The clamp keeps a value above 100 or below 0 inside the frame.
    const long width = std::lround(innerWidth * *percent / 100.0);
    return static_cast<int>(std::clamp<long>(width, 0, innerWidth));
}

QSize TSavingCellDelegate::sizeHint(const QStyleOptionViewItem& option,
                                    const QModelIndex& index) const {
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    // Adds 8 pixels to the style's height and keeps at least 24, which leaves room for the frame's
    // 3-pixel top margin and 4-pixel bottom margin.
    size.setHeight(std::max(size.height() + 8, 24));
    return size;
}

void TSavingCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                const QModelIndex& index) const {
    painter->save();
    const bool selected = option.state & QStyle::State_Selected;
    const QPalette& palette = option.palette;
    painter->fillRect(option.rect, selected ? palette.highlight() : palette.base());
    const QString text = index.data(Qt::DisplayRole).toString();
    if (index.column() == kSavingColumn) {
        const QRect frame = option.rect.adjusted(4, 3, -5, -4);
        painter->setPen(QColor(0x21, 0x7e, 0xc4));
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(frame);
        // The bar starts one pixel inside the frame's top-left line, so filling it does not paint
        // over the frame.
        const QRect inner = frame.adjusted(1, 1, 0, 0);
        const int width = SavingBarWidth(inner.width(), text);
        if (width > 0)
            painter->fillRect(QRect(inner.left(), inner.top(), width, inner.height()),
                              QColor(0x87, 0xce, 0xeb));
    }
    // Text in the saving column keeps the normal text colour even in a selected row, since it sits
    // over the bar; other selected cells use the highlighted-text colour.
    painter->setPen(selected && index.column() != kSavingColumn ? palette.highlightedText().color()
                                                                : palette.text().color());
    painter->drawText(option.rect, Qt::AlignCenter, text);
    painter->restore();
}

} // namespace lx::defrag::ui
