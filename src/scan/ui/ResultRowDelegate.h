#pragma once
// Draws one problem of the results view in three lines: the problem title (and the registry
// view on 64-bit machines), the key path with the value name, and the data.

#include <QStyledItemDelegate>

namespace lx::scan::ui {

class TResultsView;

inline constexpr int kResultRowHeight = 48;
inline const QColor kSkyBlue(166, 202, 240);

class TResultRowDelegate final : public QStyledItemDelegate {
public:
    TResultRowDelegate(const TResultsView& view, bool showView, QObject* parent);
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    const TResultsView& view_;
    bool showView_;
};

} // namespace lx::scan::ui
