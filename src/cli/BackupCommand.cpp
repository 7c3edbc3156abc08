#include "cli/BackupCommand.h"

#include "Common/SharedBackupFolder.h"
#include "cli/ConsolePrompts.h"
#include "platform/text/Encoding.h"
#include "scan/BackupFiles.h"

#include <memory>

namespace lx::cli {

namespace {

constexpr const char* kBackupUsage =
    "usage: lumivex-cli backup list | restore FILE | delete FILE\n";

std::string backupPath(const std::string& folder, const std::string& file) {
    const std::string ansi = text::utf8ToAnsi(file);
    if (ansi.find('\\') != std::string::npos || ansi.find(':') != std::string::npos)
        return ansi;
    return folder + (folder.empty() || folder.back() == '\\' ? "" : "\\") + ansi;
}

} // namespace

int runBackup(const std::vector<std::string>& args, Console& io) {
    if (args.empty()) {
        io.err << kBackupUsage;
        return 2;
    }
    const std::string& action = args[0];
    const std::string folder = common::GetBackupFolder();
    common::ScopedPrompts prompts(std::make_shared<ConsolePrompts>(io, true));
    if (action == "list" && args.size() == 1) {
        std::vector<scan::TBackupRow> rows = scan::ListBackupFiles(folder);
        scan::SortBackupRows(rows, 0, true);
        for (const scan::TBackupRow& row : rows)
            io.out << text::ansiToUtf8(row.Path) << '\t' << text::ansiToUtf8(row.Date) << '\t'
                   << row.Info << '\n';
        return 0;
    }
    if (action == "restore" && args.size() == 2)
        return scan::RestoreBackupFile(backupPath(folder, args[1])) ? 0 : 1;
    if (action == "delete" && args.size() == 2) {
        const std::string path = backupPath(folder, args[1]);
        if (scan::DeleteBackupFile(path))
            return 0;
        io.err << "lumivex-cli: backup: cannot delete " << text::ansiToUtf8(path) << '\n';
        return 1;
    }
    io.err << kBackupUsage;
    return 2;
}

} // namespace lx::cli
