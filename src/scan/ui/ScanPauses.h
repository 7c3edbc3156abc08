#pragma once
// The scan page's pauses (between sections and at the end) sleep in small steps and let the
// window handle its messages after each. Tests replace the sleep so that the suite stays fast;
// the program keeps the real one.

#include <chrono>
#include <functional>

namespace lx::scan::ui {

using PauseSleeper = std::function<void(std::chrono::milliseconds)>;

// Null puts the real sleep back.
void SetScanPauseSleeper(PauseSleeper sleeper);

// `times` times: sleep `each`, then handle pending messages.
void PauseWithMessages(int times, std::chrono::milliseconds each);

// Handles pending messages of the user-interface thread, except user input.
void ProcessMessages();

} // namespace lx::scan::ui
