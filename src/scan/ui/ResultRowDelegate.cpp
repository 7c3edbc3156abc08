/*
 * Paints each results row itself: a background that is sky blue on unselected even rows, the
 * style's check box, then three text lines. The text comes from the record that TResultsView maps
 * the row to. Every row is kResultRowHeight high whatever its content.
 */
#include "scan/ui/ResultRowDelegate.h"

#include "Common/SectionCatalogue.h"
#include "scan/ui/ResultsView.h"
#include "shell/ui/AnsiText.h"

#include <QApplication>
#include <QPainter>

namespace lx::scan::ui {

namespace {

// The menu-highlight and hot-light colours of the classic palette.
const QColor kMenuHighlight(16, 96, 186);

} // namespace

TResultRowDelegate::TResultRowDelegate(const TResultsView& view, bool showView, QObject* parent)
    : QStyledItemDelegate(parent), view_(view), showView_(showView) {}

QSize TResultRowDelegate::sizeHint(const QStyleOptionViewItem& option,
                                   const QModelIndex& index) const {
    // The height is fixed at kResultRowHeight; the width comes from the base delegate.
    return {QStyledItemDelegate::sizeHint(option, index).width(), kResultRowHeight};
}

void TResultRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const {
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    const bool selected = opt.state & QStyle::State_Selected;
    const int row = index.row();

    painter->save();
    QColor background =
        selected ? opt.palette.color(QPalette::Highlight) : opt.palette.color(QPalette::Base);
    // Unselected rows 0, 2, 4… get sky blue; odd rows keep the palette's base colour.
    if (!selected && row % 2 == 0)
        background = kSkyBlue;
    painter->fillRect(opt.rect, background);

    // The tick box sits left of the text, where the style puts it (clicks find it there).
    QStyleOptionViewItem check = opt;
    check.rect = style->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &opt, widget);
    // The focus state is dropped so the box is drawn without focus.
    check.state = check.state & ~QStyle::State_HasFocus;
    // On or Off follows the item's check state.
    check.state |= opt.checkState == Qt::Checked ? QStyle::State_On : QStyle::State_Off;
    style->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &check, painter, widget);

    const TErrorInfo* record = view_.RecordOf(row);
    // A row without a record still shows its background and box, but no text.
    if (!record) {
        painter->restore();
        return;
    }
    // Text starts 4 pixels right of the check box and is clipped to the row, so long paths stop at
    // its edge.
    const QRect rect = opt.rect.adjusted(check.rect.right() + 4 - opt.rect.left(), 0, 0, 0);
    painter->setClipRect(rect);
    QFont bold = opt.font;
    bold.setBold(true);
    const int h = QFontMetrics(opt.font).height();
    const int left = rect.left() + 4;

    // Line 1: the problem title.
    painter->setFont(bold);
    painter->setPen(selected ? opt.palette.color(QPalette::HighlightedText) : kMenuHighlight);
    painter->drawText(QRect(left, rect.top() + 2, rect.width() - 8, h), Qt::AlignLeft,
                      lx::ui::FromAnsi(common::SectionCatalogue(record->Section).ProblemTitle));
    // The 32/64-bit tag is right-aligned on the title line, in the same bold font and pen.
    if (showView_) {
        const QString viewText = record->Error.Wow64View ? "64-bit" : "32-bit";
        painter->drawText(QRect(rect.left(), rect.top() + 2, rect.width() - 4, h), Qt::AlignRight,
                          viewText);
    }
    // Line 2: key path and value name; line 3: the data.
    painter->setFont(opt.font);
    painter->setPen(selected ? opt.palette.color(QPalette::HighlightedText)
                             : opt.palette.color(QPalette::WindowText));
    painter->setClipRect(rect.adjusted(0, h + 2, 0, 0));
    painter->drawText(QRect(left, rect.top() + h + 4, rect.width() - 8, h), Qt::AlignLeft,
                      lx::ui::FromAnsi(record->Error.KeyPath + "\\" + record->Error.ValueName));
    painter->drawText(QRect(left, rect.top() + 2 * h + 6, rect.width() - 8, h), Qt::AlignLeft,
                      "Data: " + lx::ui::FromAnsi(record->Error.Data));
    painter->restore();
}

} // namespace lx::scan::ui
