/*
 * A progress bar that shows a caption of its own: SetText stores the string and repaints.
 */
#include "defrag/ui/SmoothProgressBar.h"

namespace lx::defrag::ui {

TSmoothProgressBar::TSmoothProgressBar(const QString& name, int maximum, bool showText,
                                       QWidget* parent)
    : QProgressBar(parent) {
    setObjectName(name);
    setRange(0, maximum);
    setValue(0);
    setTextVisible(showText);
}

void TSmoothProgressBar::SetText(const QString& text) {
    text_ = text;
    update();
}

// The toolkit asks text() for the label it paints, so returning the stored caption replaces the
// percentage.
QString TSmoothProgressBar::text() const {
    return text_;
}

} // namespace lx::defrag::ui
