#include "shell/ui/TipOfTheDay.h"

#include <chrono>
#include <random>

namespace lx::ui {

std::string_view TNVLXTipOfTheDay::Draw() {
    std::mt19937 gen(static_cast<unsigned>(
        std::chrono::high_resolution_clock::now().time_since_epoch().count()));
    std::uniform_int_distribution<std::size_t> pick(0, kTips.size() - 1);
    return kTips[pick(gen)];
}

} // namespace lx::ui
