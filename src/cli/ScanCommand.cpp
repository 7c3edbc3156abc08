#include "cli/ScanCommand.h"

#include "Common/ScanNotify.h"
#include "Common/ScanSectionTable.h"
#include "Common/ScanState.h"
#include "Common/SectionCatalogue.h"
#include "Common/SharedAppFolder.h"
#include "Common/StatKeys.h"
#include "Common/scanners/SectionScanner.h"
#include "cli/JsonText.h"
#include "platform/text/Encoding.h"

#include <chrono>
#include <cstdio>
#include <mutex>
#include <sstream>

namespace lx::cli {

namespace {

using namespace lx::common;

// The scheduled scans' divisor: the command line runs unattended.
constexpr std::uint8_t kUnattendedPauseDivisor = 3;

std::string utf8(const std::string& ansi) {
    return text::ansiToUtf8(ansi);
}

// Progress on stderr: one line per change of section or tenth, or one overwritten line.
class ProgressTarget final : public ScanNotifyTarget {
public:
    ProgressTarget(Console& io, bool overwrite) : io_(io), overwrite_(overwrite) {}
    void startSection(std::string_view caption) {
        std::lock_guard g(mutex_);
        caption_ = caption;
        percent_ = -1;
        show(0);
    }
    void ShowSectionProgress(int percent) override {
        std::lock_guard g(mutex_);
        show(percent);
    }
    void endSection() {
        std::lock_guard g(mutex_);
        if (overwrite_)
            io_.err << '\n';
    }

private:
    void show(int percent) {
        bool due =
            overwrite_ ? percent != percent_ : (percent / 10 != percent_ / 10 || percent_ < 0);
        if (!due)
            return;
        percent_ = percent;
        std::string line = caption_ + ": " + std::to_string(percent) + "%, " +
                           std::to_string(VisitedCounter().load()) + " keys scanned";
        if (overwrite_)
            io_.err << '\r' << line << "\x1b[K" << std::flush;
        else
            io_.err << line << '\n';
    }

    Console& io_;
    bool overwrite_;
    std::mutex mutex_;
    std::string caption_;
    int percent_ = -1;
};

void printText(Console& io, const std::vector<int>& sections) {
    std::size_t total = 0;
    for (int id : sections) {
        std::vector<const TNVLXRegProblem*> found;
        for (std::size_t i = 0; i < ScanProblems().Count(); ++i)
            if (const TNVLXRegProblem* p = ScanProblems().At(i); p->SectionId == id)
                found.push_back(p);
        if (found.empty())
            continue;
        const SectionEntry& entry = SectionCatalogue(id);
        io.out << entry.ResultsName << " (" << found.size() << ")\n";
        for (const TNVLXRegProblem* p : found) {
            io.out << "  " << entry.ProblemTitle << '\n';
            if (p->Kind == kProblemConfigLine) {
                io.out << "    File:  " << utf8(p->FilePath) << '\n'
                       << "    Entry: " << utf8(p->KeyPath) << '\n'
                       << "    Line:  " << p->ValueName << '\n'
                       << "    Data:  " << utf8(p->ValueData) << '\n';
                continue;
            }
            io.out << "    Key:   " << utf8(p->KeyPath) << '\n'
                   << "    Value: " << (p->ValueName.empty() ? "Default" : utf8(p->ValueName))
                   << '\n'
                   << "    Data:  " << utf8(p->ValueData) << '\n';
            if (!p->RelatedKey.empty())
                io.out << "    Also:  " << utf8(p->RelatedKey) << '\n';
            io.out << "    View:  " << (p->Wow64View ? "64-bit" : "32-bit") << '\n';
        }
        total += found.size();
    }
    io.out << "Total: " << total << (total == 1 ? " problem" : " problems") << '\n';
}

void printJson(Console& io) {
    for (std::size_t i = 0; i < ScanProblems().Count(); ++i) {
        const TNVLXRegProblem* p = ScanProblems().At(i);
        io.out << "{\"section\":" << int(p->SectionId) << ",\"title\":"
               << jsonString(std::string(SectionCatalogue(p->SectionId).ProblemTitle))
               << ",\"kind\":" << int(p->Kind) << ",\"key\":" << jsonString(p->KeyPath)
               << ",\"value\":" << jsonString(p->ValueName)
               << ",\"data\":" << jsonString(p->ValueData)
               << ",\"related\":" << jsonString(p->RelatedKey)
               << ",\"file\":" << jsonString(p->FilePath)
               << ",\"wow64\":" << (p->Wow64View ? "true" : "false") << "}\n";
    }
}

} // namespace

bool parseScanOptions(const std::vector<std::string>& args, ScanOptions& options, Console& io) {
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--json") {
            options.json = true;
        } else if (args[i] == "--pause") {
            options.pause = true;
        } else if (args[i] == "--no-pause") {
            // The default; still accepted for scripts written when pausing was.
            options.pause = false;
        } else if (args[i] == "--sections" && i + 1 < args.size()) {
            std::stringstream list(args[++i]);
            std::string item;
            while (std::getline(list, item, ',')) {
                const ScanSectionRow* row = FindScanSectionRow(item);
                if (!row) {
                    io.err << "lumivex-cli: scan: no section \"" << item
                           << "\" (use an id or a caption of the scan page)\n";
                    return false;
                }
                options.sections.push_back(row->Id);
            }
        } else {
            io.err << "usage: lumivex-cli scan [--sections LIST] [--json] [--pause]\n";
            return false;
        }
    }
    if (options.sections.empty())
        for (const ScanSectionRow& row : kScanSectionRows)
            options.sections.push_back(row.Id);
    return true;
}

int scanSections(const ScanOptions& options, Console& io) {
    // The home page's figures come from the statistics file, whichever program scanned.
    const common::StatFile stats = common::MachineStatFile();
    stats.StatRecordNow(common::LAST_SCAN_TIME);
    ScanProblems().Clear();
    VisitedCounter() = 0;
    PauseDivisor() = options.pause ? kUnattendedPauseDivisor : 0;
    SetNotifyDispatcher(std::make_shared<DirectDispatcher>());
    ProgressTarget progress(io, options.progressLine);
    ScopedNotifyTarget target(progress);

    for (int id : options.sections) {
        auto scanner = CreateSectionScanner(id);
        if (!scanner) {
            io.err << "lumivex-cli: scan: section " << id << " has no scanner\n";
            return 2;
        }
        const ScanSectionRow* row = FindScanSectionRow(id);
        progress.startSection(row ? row->ProgressCaption : kWindowsServicesProgressCaption);
        scanner->Resume();
        while (!scanner->WaitFor(std::chrono::milliseconds(200))) {
        }
        progress.endSection();
        if (std::exception_ptr fatal = scanner->FatalException()) {
            try {
                std::rethrow_exception(fatal);
            } catch (const std::exception& e) {
                io.err << "lumivex-cli: scan: section " << id << " failed: " << e.what() << '\n';
            } catch (...) {
                io.err << "lumivex-cli: scan: section " << id << " failed\n";
            }
            return 2;
        }
    }
    stats.StatIncrement(common::FOUND_ERRORS_COUNT,
                        static_cast<std::int64_t>(ScanProblems().Count()));
    return 0;
}

int runScan(const ScanOptions& options, Console& io) {
    if (int rc = scanSections(options, io); rc != 0)
        return rc;
    if (options.json)
        printJson(io);
    else
        printText(io, options.sections);
    return ScanProblems().Count() == 0 ? 0 : 1;
}

} // namespace lx::cli
