#include "shell/ui/MainScheduler.h"

#include "Common/PromptService.h"
#include "Common/SharedAppFolder.h"

#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <cstdio>

namespace lx::ui {

namespace {

constexpr std::chrono::milliseconds kLongestWait = std::chrono::hours(1);

} // namespace

QtScheduleTimer::QtScheduleTimer(QObject* parent) : QObject(parent), timer_(new QTimer(this)) {
    timer_->setObjectName("schTimer");
    timer_->setSingleShot(true);
    connect(timer_, &QTimer::timeout, this, [this] {
        if (std::chrono::milliseconds(elapsed_.elapsed()) + std::chrono::milliseconds(5) <
            interval_) {
            schedule();
            return;
        }
        elapsed_.start();
        schedule();
        if (OnTick)
            OnTick();
    });
}

void QtScheduleTimer::schedule() {
    const auto left = interval_ - std::chrono::milliseconds(elapsed_.elapsed());
    timer_->start(
        static_cast<int>(std::clamp(left, std::chrono::milliseconds(0), kLongestWait).count()));
}

void QtScheduleTimer::Start() {
    if (interval_.count() <= 0)
        return;
    elapsed_.start();
    schedule();
}

void QtScheduleTimer::Stop() {
    timer_->stop();
}

void QtScheduleTimer::SetInterval(std::chrono::milliseconds interval) {
    interval_ = interval;
    if (timer_->isActive()) {
        if (interval_.count() <= 0)
            timer_->stop();
        else
            schedule();
    }
}

bool QtScheduleTimer::Running() const {
    return timer_->isActive();
}

MainScheduler::MainScheduler(QWidget& window, std::function<void(bool)> startScan)
    : settings_(shell::LXSettings()), timer_(std::make_unique<QtScheduleTimer>()),
      stats_(std::make_unique<common::StatFile>(common::MachineStatFile())) {
    if (!settings_)
        return;
    shell::SchedulerCallbacks callbacks;
    callbacks.StartScanOnly = [startScan] {
        if (startScan)
            startScan(false);
    };
    callbacks.StartScanAndFix = [startScan] {
        if (startScan)
            startScan(true);
    };
    QWidget* w = &window;
    callbacks.WindowState = [w] { return static_cast<int>(w->windowState()); };
    callbacks.RestoreWindowState = [w](int state) {
        w->setWindowState(static_cast<Qt::WindowStates>(state));
    };
    callbacks.ShowError = [](const std::string& message) { common::ShowGeneralError(message); };
    scheduler_ = std::make_unique<shell::ScanScheduler>(
        *settings_, *timer_, *stats_, common::SystemClock(), uptime_, std::move(callbacks));
    timer_->OnTick = [this] {
        // Nobody is there to answer a message: a tick that fails is logged and skipped.
        try {
            scheduler_->Tick();
        } catch (const std::exception& e) {
            std::fprintf(stderr, "Lumivex: scheduled scan skipped: %s\n", e.what());
        }
    };
}

MainScheduler::~MainScheduler() {
    timer_->Stop();
}

void MainScheduler::Arm() {
    if (scheduler_)
        scheduler_->Arm();
}

} // namespace lx::ui
