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

void Throttle() {
    const std::uint8_t divisor = PauseDivisor().load();
    if (divisor != 0 && VisitedCounter().load() % divisor == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
}

} // namespace lx::common
