#pragma once
// A progress bar that shows a text of its own (a hive's name, "Done", "1.23 MB (4.56%)") in
// place of the toolkit's percentage.

#include <QProgressBar>
#include <QString>

namespace lx::defrag::ui {

class TSmoothProgressBar final : public QProgressBar {
public:
    TSmoothProgressBar(const QString& name, int maximum, bool showText, QWidget* parent);

    QString Text() const { return text_; }
    void SetText(const QString& text);
    QString text() const override;

private:
    QString text_;
};

} // namespace lx::defrag::ui
