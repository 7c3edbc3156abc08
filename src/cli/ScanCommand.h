#pragma once
// "scan": runs the chosen sections one after another, as the scan page does, and reports the
// problems found. Exit code 0 when nothing was found, 1 when problems were found, 2 on an error.

#include "cli/Console.h"

#include <string>
#include <vector>

namespace lx::cli {

struct ScanOptions {
    std::vector<int> sections; // section ids in run order
    bool json = false;
    // Pauses as a scheduled scan in the window does (to keep a desktop responsive); a command
    // line has no window to keep alive, so it scans at full speed unless asked.
    bool pause = false;
    bool progressLine = false; // overwrite one progress line (stderr is a terminal)
};

// Parses "scan [--sections LIST] [--json] [--pause]"; false after printing why.
bool parseScanOptions(const std::vector<std::string>& args, ScanOptions& options, Console& io);
// Runs the sections, leaving the problems in the scan's problem list; 0, or 2 after printing
// why a section could not run.
int scanSections(const ScanOptions& options, Console& io);
// Scans the machine the Win32 calls answer from.
int runScan(const ScanOptions& options, Console& io);

} // namespace lx::cli
