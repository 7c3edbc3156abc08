#pragma once
// aniScan: the scanning animation, a magnifier sweeping over registry cubes. Frame 3 is the
// resting picture shown while no scan runs.

#include <QWidget>

class QTimer;

namespace lx::scan::ui {

class TScanAnimation final : public QWidget {
public:
    static constexpr int kFrameCount = 12;

    explicit TScanAnimation(QWidget* parent = nullptr);
    // Runs from `frame` on.
    void Start(int frame);
    // Stops and shows `frame`.
    void StopAt(int frame);
    bool Active() const;
    int Frame() const { return frame_; }
    QSize sizeHint() const override { return {64, 40}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QTimer* timer_;
    int frame_ = 3;
};

} // namespace lx::scan::ui
