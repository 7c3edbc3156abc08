#pragma once
// A label whose text carries bold and colour markup ("<b>", "<color=clBlue>"): the text is kept
// as written and shown as rich text.

#include <QLabel>
#include <QString>

namespace lx::scan::ui {

class TMarkupLabel final : public QLabel {
public:
    explicit TMarkupLabel(QWidget* parent = nullptr);
    void SetMarkup(const QString& markup);
    const QString& Markup() const { return markup_; }

private:
    QString markup_;
};

// The markup as Qt rich text; everything but the known tags is escaped.
QString MarkupToRichText(const QString& markup);

} // namespace lx::scan::ui
