/*
 * Turns a small tag language of <b> and <color=...> into Qt rich text for TMarkupLabel. All other
 * text is HTML-escaped, so stray angle brackets show literally.
 */
#include "scan/ui/MarkupLabel.h"

#include <QRegularExpression>

namespace lx::scan::ui {

namespace {

// The listed colour names match case-insensitively and map to fixed hex values. Any other name,
// such as "#ff0000", is used as written after escaping.
QString colourOf(const QString& name) {
    static const std::pair<const char*, const char*> kColours[] = {
        {"clblue", "#1a5fd0"}, {"clred", "#c62828"},   {"clgreen", "#2e7d32"},
        {"clnavy", "#104876"}, {"clblack", "#000000"}, {"clmaroon", "#800000"},
        {"clgray", "#808080"},
    };
    for (const auto& [key, value] : kColours)
        if (name.compare(QLatin1String(key), Qt::CaseInsensitive) == 0)
            return value;
    return name.toHtmlEscaped();
}

} // namespace

QString MarkupToRichText(const QString& markup) {
    // The tag test ignores case. A colour argument may hold only letters, digits and '#', so
    // "<color=red;x>" is not a tag and is escaped as text. Tags are translated one by one without
    // checking that they pair up.
    static const QRegularExpression tag(R"(<(/?)(b|color)(?:=([A-Za-z0-9#]+))?>)",
                                        QRegularExpression::CaseInsensitiveOption);
    QString out;
    qsizetype at = 0;
    for (auto it = tag.globalMatch(markup); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        out += markup.mid(at, m.capturedStart() - at).toHtmlEscaped();
        at = m.capturedEnd();
        const bool closing = !m.captured(1).isEmpty();
        if (m.captured(2).compare("b", Qt::CaseInsensitive) == 0)
            out += closing ? "</b>" : "<b>";
        else if (closing)
            out += "</span>";
        else
            out += QString("<span style=\"color:%1\">").arg(colourOf(m.captured(3)));
    }
    // Text after the last tag, or the whole string when there is no tag, is escaped too.
    out += markup.mid(at).toHtmlEscaped();
    return out;
}

TMarkupLabel::TMarkupLabel(QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::RichText);
}

// The raw markup is kept so Markup returns it unchanged.
void TMarkupLabel::SetMarkup(const QString& markup) {
    markup_ = markup;
    setText(MarkupToRichText(markup));
}

} // namespace lx::scan::ui
