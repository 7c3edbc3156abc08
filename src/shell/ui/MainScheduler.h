#pragma once
// The main window's scheduler: schTimer as a Qt timer and the scan scheduler that decides at
// each tick whether an unattended scan starts.

#include "Common/StatFile.h"
#include "shell/LXSettings.h"
#include "shell/ScanScheduler.h"
#include "shell/ScheduleTimer.h"

#include <QElapsedTimer>
#include <QObject>
#include <functional>
#include <memory>

class QTimer;

namespace lx::ui {

// A repeating timer whose interval may be longer than a Qt timer takes: it wakes at most every
// hour and fires once the whole interval has passed.
class QtScheduleTimer final : public QObject, public shell::ScheduleTimer {
public:
    explicit QtScheduleTimer(QObject* parent = nullptr);
    void Start() override;
    void Stop() override;
    void SetInterval(std::chrono::milliseconds interval) override;
    std::chrono::milliseconds Interval() const override { return interval_; }
    bool Running() const;

    std::function<void()> OnTick;

private:
    void schedule();

    QTimer* timer_;
    QElapsedTimer elapsed_;
    std::chrono::milliseconds interval_{0};
};

class MainScheduler {
public:
    // `startScan(withRepair)` starts an unattended scan through the scan page.
    MainScheduler(QWidget& window, std::function<void(bool)> startScan);
    ~MainScheduler();

    void Arm();
    QtScheduleTimer& Timer() { return *timer_; }
    shell::ScanScheduler* Scheduler() { return scheduler_.get(); }

private:
    std::shared_ptr<shell::TNVLXSettings> settings_;
    std::unique_ptr<QtScheduleTimer> timer_;
    std::unique_ptr<common::StatFile> stats_;
    shell::HostUptime uptime_;
    std::unique_ptr<shell::ScanScheduler> scheduler_;
};

} // namespace lx::ui
