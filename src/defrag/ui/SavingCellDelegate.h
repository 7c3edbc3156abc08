#pragma once
// Draws every cell of the defrag results list: highlight or window colours, and in the
// "Saving (%)" column a blue frame with a sky-blue bar as wide as the percentage in the cell's
// text; the text centred on top.

#include <QStyledItemDelegate>

namespace lx::defrag::ui {

inline constexpr int kSavingColumn = 1;

class TSavingCellDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    // Rows tall enough for the framed bar.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

// The bar's width inside a frame of `innerWidth` for a "Saving (%)" text, rounded; 0 when the
// text holds no percentage, clamped to the frame.
int SavingBarWidth(int innerWidth, const QString& savingText);

} // namespace lx::defrag::ui
