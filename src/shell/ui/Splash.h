#pragma once
// TfrmSplash: the borderless start-up picture with its blinking "Loading..." label.

#include <QWidget>

class QLabel;

namespace lx::ui {

class TfrmSplash final : public QWidget {
public:
    TfrmSplash();
    // Shows the splash and keeps the event loop turning for `ms` milliseconds.
    void ShowFor(int ms);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* loading_ = nullptr;
};

} // namespace lx::ui
