#include "Common/ScanState.h"

#include <chrono>
#include <thread>

namespace lx::common {

ProblemList& ScanProblems() {
    static ProblemList list;
    return list;
}

std::atomic<std::int32_t>& VisitedCounter() {
    static std::atomic<std::int32_t> counter{0};
    return counter;
}

std::atomic<bool>& KeysCounted() {
    static std::atomic<bool> flag{false};
    return flag;
}

std::atomic<std::uint8_t>& PauseDivisor() {
    static std::atomic<std::uint8_t> divisor{3};
    return divisor;
}

bool Throttle() {
    // The counter value of the last pause; scanners run one at a time, so a plain exchange
    // keeps it.
    static std::atomic<std::int64_t> pausedAt{-1};
    const std::uint8_t divisor = PauseDivisor().load();
    if (divisor == 0)
        return false;
    const std::int32_t visited = VisitedCounter().load();
    if (visited % divisor != 0 || pausedAt.exchange(visited) == visited)
        return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    return true;
}

} // namespace lx::common
