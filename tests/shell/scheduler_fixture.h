#pragma once
// A scheduler wired to a hand-driven clock, uptime and timer, with a statistics file in a temp
// folder. RunUntil fires the timer whenever its interval has passed, as the main window's timer
// would, and moves the clock and the uptime along.

#include "Common/StatFile.h"
#include "Common/StatKeys.h"
#include "shell/ScanScheduler.h"

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace lx::shell::testing {

using common::LocalTime;
using namespace std::chrono;

inline LocalTime At(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
    return common::MakeLocalTime({y, mo, d, h, mi, s});
}

class ManualClock final : public common::LocalClock {
public:
    LocalTime Now() const override { return now; }
    LocalTime now{};
};

class ManualUptime final : public SystemUptime {
public:
    milliseconds Uptime() const override { return uptime; }
    milliseconds uptime{hours{2}};
};

class ManualTimer final : public ScheduleTimer {
public:
    explicit ManualTimer(const ManualClock& clock) : clock_(clock) {}
    void Start() override {
        active = true;
        startedAt = clock_.now;
        ++starts;
    }
    void Stop() override { active = false; }
    void SetInterval(milliseconds value) override { interval = value; }
    milliseconds Interval() const override { return interval; }

    bool active = false;
    milliseconds interval{0};
    LocalTime startedAt{};
    int starts = 0;

private:
    const ManualClock& clock_;
};

struct SchedulerFixture {
    SchedulerFixture() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "lumivex-scheduler-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            std::abort();
        folder = pattern;
        stats = std::make_unique<common::StatFile>(folder / "LUMIVEX.INI");
        settings.Values().Enable = true;
        SchedulerCallbacks callbacks;
        callbacks.StartScanOnly = [this] { scans.push_back({clock.now, false}); };
        callbacks.StartScanAndFix = [this] { scans.push_back({clock.now, true}); };
        callbacks.WindowState = [this] { return windowState; };
        callbacks.RestoreWindowState = [this](int state) { restoredStates.push_back(state); };
        callbacks.ShowError = [this](const std::string& message) { errors.push_back(message); };
        scheduler = std::make_unique<ScanScheduler>(settings, timer, *stats, clock, uptime,
                                                    std::move(callbacks));
    }
    ~SchedulerFixture() {
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }

    // Fires the timer at every elapsed interval up to and including the end.
    void RunUntil(LocalTime end) {
        while (timer.active && timer.interval > milliseconds{0}) {
            const LocalTime due = timer.startedAt + duration_cast<seconds>(timer.interval);
            if (due > end)
                break;
            Advance(due);
            timer.startedAt = due; // a repeating timer counts on from its last firing
            scheduler->Tick();
        }
        Advance(end);
    }

    // Moves the clock (and the uptime by as much, never backwards).
    void Advance(LocalTime to) {
        if (to > clock.now)
            uptime.uptime += duration_cast<milliseconds>(to - clock.now);
        clock.now = to;
    }

    std::string NextScanTime() const {
        return stats->StatReadText(common::LUMIVEX_MAIN_SECTION, common::NEXT_SCAN_TIME, "");
    }

    struct Scan {
        LocalTime at;
        bool fix;
    };

    std::filesystem::path folder;
    std::unique_ptr<common::StatFile> stats;
    MemorySchedulerSettings settings;
    ManualClock clock;
    ManualUptime uptime;
    ManualTimer timer{clock};
    std::unique_ptr<ScanScheduler> scheduler;
    std::vector<Scan> scans;
    std::vector<int> restoredStates;
    std::vector<std::string> errors;
    int windowState = 0;
};

} // namespace lx::shell::testing
