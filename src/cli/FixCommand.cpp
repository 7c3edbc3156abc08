#include "cli/FixCommand.h"

#include "Common/ScanState.h"
#include "cli/ConsolePrompts.h"
#include "cli/ScanCommand.h"
#include "platform/text/Encoding.h"
#include "platform/win32/FileApi.h"
#include "platform/win32/RegistryApi.h"
#include "scan/Repair.h"

#include <memory>
#include <mutex>

namespace lx::cli {

namespace {

constexpr const char* kFixUsage = "usage: lumivex-cli fix [--sections LIST] [--yes] [--pause]\n";

// The fix dialog on the console: one line per section.
class ConsoleRepairProgress final : public scan::TRepairProgress {
public:
    explicit ConsoleRepairProgress(Console& io) : io_(io) {}
    void BeginRepair(int) override {}
    void SetTitle(const std::string& title) override {
        std::lock_guard lock(mutex_);
        io_.err << text::ansiToUtf8(title) << '\n';
    }
    void SetOverall(int, int) override {}
    void SetSectionPosition(int) override {}
    void EndRepair(const scan::TRepairTally& tally) override {
        std::lock_guard lock(mutex_);
        io_.err << text::ansiToUtf8(scan::RepairEndText(tally)) << '\n';
    }

private:
    Console& io_;
    std::mutex mutex_;
};

} // namespace

int runFix(const std::vector<std::string>& args, Console& io) {
    bool assumeYes = false;
    std::vector<std::string> scanArgs;
    for (const std::string& arg : args) {
        if (arg == "--yes" || arg == "-y")
            assumeYes = true;
        else if (arg == "--json") {
            io.err << kFixUsage;
            return 2;
        } else
            scanArgs.push_back(arg);
    }
    ScanOptions options;
    if (!parseScanOptions(scanArgs, options, io)) {
        io.err << kFixUsage;
        return 2;
    }
    if (int rc = scanSections(options, io); rc != 0)
        return rc;

    common::ProblemList& problems = common::ScanProblems();
    const std::size_t found = problems.Count();
    if (found == 0) {
        io.out << "No errors found, your Windows registry is clean\n";
        return 0;
    }
    io.out << "Found " << found << (found == 1 ? " problem" : " problems") << '\n';
    // Every row ticked.
    for (std::size_t i = 0; i < found; ++i)
        problems.At(i)->Skip = false;

    ConsoleRepairProgress progress(io);
    common::ScopedPrompts prompts(std::make_shared<ConsolePrompts>(io, assumeYes));
    scan::TRepairSettings settings;
    settings.OverallMax = static_cast<int>(options.sections.size());
    settings.Progress = &progress;
    scan::TNVLXRepair repair(std::move(settings));
    scan::TRepairOutcome outcome;
    try {
        outcome = repair.FixErrors();
    } catch (const std::exception& e) {
        // A setting the repair reads could not be read (stored with another type): nothing
        // was deleted.
        io.err << "lumivex-cli: fix: " << text::ansiToUtf8(e.what()) << "; nothing was deleted\n";
        return 2;
    }
    repair.Wait();

    using scan::TRepairOutcome;
    switch (outcome) {
    case TRepairOutcome::Started: {
        for (const std::string& path : {repair.RegistryBackupPath(), repair.ArchivePath()})
            if (PathFileExistsA(path.c_str()))
                io.out << "Backup: " << text::ansiToUtf8(path) << '\n';
        // The count is of what is gone, and only once it is on disk.
        if (RegFlushKey(HKEY_LOCAL_MACHINE) != ERROR_SUCCESS) {
            io.err << "lumivex-cli: fix: the deletions could not be written to the registry "
                      "files\n";
            return 1;
        }
        const scan::TRepairTally& tally = repair.Tally();
        io.out << "Restore point: " << (repair.RestorePointCreated() ? "created" : "none") << '\n'
               << "Fixed " << tally.Fixed
               << (tally.Fixed == 1 ? " registry problem" : " registry problems");
        if (tally.Failed)
            io.out << "; " << tally.Failed << " could not be deleted";
        if (tally.Kept)
            io.out << "; " << tally.Kept << " kept (the backup could not hold them)";
        io.out << "; configuration files were backed up only\n";
        return tally.AllFixed() ? 0 : 1;
    }
    case TRepairOutcome::NothingToBackUp:
        return 0;
    case TRepairOutcome::ReadOnly:
    case TRepairOutcome::Declined:
    case TRepairOutcome::RestorePointDeclined:
        io.err << "lumivex-cli: fix: nothing was changed\n";
        return 1;
    case TRepairOutcome::NothingSelected:
    case TRepairOutcome::BackupFailed:
        io.err << "lumivex-cli: fix: nothing was deleted\n";
        return 1;
    }
    return 1;
}

} // namespace lx::cli
