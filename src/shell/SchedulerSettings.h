#pragma once
// The schedule values the scan scheduler reads, and the few it writes, under the Scheduler key of
// the settings. Every read answers the stored value or the default below; nothing is cached.

#include <array>
#include <string>
#include <utility>

namespace lx::shell {

inline constexpr int kScheduleMinutes = 0;
inline constexpr int kScheduleHours = 1;
inline constexpr int kScheduleDaily = 2;
inline constexpr int kScheduleWeekly = 3;
inline constexpr int kScheduleMonthly = 4;
inline constexpr int kScheduleWindowsStartup = 5;

// The values with their defaults when absent.
struct SchedulerValues {
    bool Enable = false;
    int ScheduleType = kScheduleHours;
    std::string Minutes;            // decimal text
    std::string Hours;              // decimal text
    std::string Daily = "00:00";    // time text
    std::string Weekly = "00:00";   // time text
    std::string Monthly = "00:00";  // time text
    std::array<bool, 7> WeekDay{};  // [0] = "WeekDay1" = Monday ... [6] = "WeekDay7" = Sunday
    std::string TimeValue;          // the schedule control's text, for the next-run preview
    int ScanType = -1;              // 0 scan only; anything else scan and fix
    std::string RegSections;        // comma list of section captions (read by the scan page)
    int MonthlyRun = 0;             // month of the last monthly check
    bool WindowsStartupRun = false; // the startup scan ran in this run of the application
    bool ScheduledRun = false;      // re-entry guard
};

class SchedulerSettings {
public:
    virtual ~SchedulerSettings() = default;

    virtual bool Enable() const = 0;
    virtual int ScheduleType() const = 0;
    virtual std::string Minutes() const = 0;
    virtual std::string Hours() const = 0;
    virtual std::string Daily() const = 0;
    virtual std::string Weekly() const = 0;
    virtual std::string Monthly() const = 0;
    // day 1 = Monday ... 7 = Sunday; other days read false.
    virtual bool WeekDay(int day) const = 0;
    virtual std::string TimeValue() const = 0;
    virtual int ScanType() const = 0;
    virtual int MonthlyRun() const = 0;
    virtual bool WindowsStartupRun() const = 0;
    virtual bool ScheduledRun() const = 0;

    virtual void WriteMonthlyRun(int month) = 0;
    virtual void WriteWindowsStartupRun(bool value) = 0;
    virtual void WriteScheduledRun(bool value) = 0;
};

// Values held in memory: for tests, and for running without a settings store.
class MemorySchedulerSettings final : public SchedulerSettings {
public:
    MemorySchedulerSettings() = default;
    explicit MemorySchedulerSettings(SchedulerValues values) : values_(std::move(values)) {}

    SchedulerValues& Values() { return values_; }
    const SchedulerValues& Values() const { return values_; }

    bool Enable() const override { return values_.Enable; }
    int ScheduleType() const override { return values_.ScheduleType; }
    std::string Minutes() const override { return values_.Minutes; }
    std::string Hours() const override { return values_.Hours; }
    std::string Daily() const override { return values_.Daily; }
    std::string Weekly() const override { return values_.Weekly; }
    std::string Monthly() const override { return values_.Monthly; }
    bool WeekDay(int day) const override;
    std::string TimeValue() const override { return values_.TimeValue; }
    int ScanType() const override { return values_.ScanType; }
    int MonthlyRun() const override { return values_.MonthlyRun; }
    bool WindowsStartupRun() const override { return values_.WindowsStartupRun; }
    bool ScheduledRun() const override { return values_.ScheduledRun; }

    void WriteMonthlyRun(int month) override { values_.MonthlyRun = month; }
    void WriteWindowsStartupRun(bool value) override { values_.WindowsStartupRun = value; }
    void WriteScheduledRun(bool value) override { values_.ScheduledRun = value; }

private:
    SchedulerValues values_;
};

} // namespace lx::shell
