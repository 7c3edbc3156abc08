#pragma once
// Driving the machine chooser from a test while it runs modally.

#include "shell/ui/MachineChooser.h"

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <QTreeWidget>
#include <functional>

namespace lx::ui::test {

// Acts on the chooser as soon as it is shown modally (a test cannot click into exec()
// otherwise), for as long as it lives.
class ChooserHand {
public:
    explicit ChooserHand(std::function<void(TfrmMachineChooser&)> act) : timer_(new QTimer(qApp)) {
        timer_->setInterval(5);
        QObject::connect(timer_, &QTimer::timeout, timer_, [this, act] {
            if (auto* chooser =
                    dynamic_cast<TfrmMachineChooser*>(QApplication::activeModalWidget())) {
                timer_->stop();
                acted_ = true;
                act(*chooser);
            }
        });
        timer_->start();
    }
    ~ChooserHand() { delete timer_; }
    ChooserHand(const ChooserHand&) = delete;
    ChooserHand& operator=(const ChooserHand&) = delete;
    bool Acted() const { return acted_; }

private:
    QPointer<QTimer> timer_;
    bool acted_ = false;
};

// The chooser's row showing that name, or -1.
inline int RowNamed(const TfrmMachineChooser& chooser, const QString& name) {
    for (int row = 0; row < chooser.List()->topLevelItemCount(); ++row)
        if (chooser.List()->topLevelItem(row)->text(0) == name)
            return row;
    return -1;
}

} // namespace lx::ui::test
