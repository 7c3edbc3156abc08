#pragma once
// Local wall-clock time, injectable so that schedulers and time stamps can be driven by tests.
// Times are calendar moments without a zone (what the user's clock shows), to the second.

#include <chrono>

namespace lx::common {

using LocalTime = std::chrono::local_seconds;

struct DateTimeParts {
    int Year = 0;
    int Month = 0; // 1..12
    int Day = 0;   // 1..31
    int Hour = 0;
    int Minute = 0;
    int Second = 0;
};

DateTimeParts SplitLocalTime(LocalTime t);
// Builds the moment; out-of-range parts roll over as the calendar does (day 32 = next month).
LocalTime MakeLocalTime(const DateTimeParts& parts);
// 1 = Monday ... 7 = Sunday.
int IsoWeekDay(LocalTime t);
// Seconds since midnight.
int SecondOfDay(LocalTime t);

class LocalClock {
public:
    virtual ~LocalClock() = default;
    virtual LocalTime Now() const = 0;
};

// The host's clock in the host's time zone.
class SystemLocalClock final : public LocalClock {
public:
    LocalTime Now() const override;
};

// Process-wide instance of SystemLocalClock.
const LocalClock& SystemClock();

} // namespace lx::common
