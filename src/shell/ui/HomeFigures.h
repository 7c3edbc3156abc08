#pragma once
// The Home page's figures as the statistics file holds them, in the form the page shows them.

#include "Common/StatFile.h"

#include <string>
#include <string_view>

namespace lx::ui {

struct HomeFigures {
    std::string LastScan = "Never";
    std::string ErrorsFound = "0";
    std::string ErrorsFixed = "0";
    std::string NextScheduledScan = "Never";
    std::string LastDefrag = "Never";
    std::string Status = "0";
    std::string KeysMonitored = "0";
    std::string AttemptsTraced = "0";
    std::string LastAttempt = "Never";
    std::string AttemptType = "N/A";
};

HomeFigures ReadHomeFigures(const common::StatFile& stats);

// "Never" for "Never", for a text that is no month-first date and for the zero date
// (12/30/1899); otherwise "dddd mmm dd, yyyy", as in "Tuesday Dec 25, 2012".
std::string HomeDateText(std::string_view stored);

} // namespace lx::ui
