#include "cli/RestorePointCommand.h"

#include "Common/SystemDateText.h"
#include "SystemRestore/LXSystemRestore.h"
#include "platform/text/Encoding.h"

#include <optional>

namespace lx::cli {

namespace {

using systemrestore::ESystemRestoreError;
using systemrestore::TNVLXRestorePoint;
using systemrestore::TNVLXSystemRestore;

constexpr const char* kRestorePointUsage =
    "usage: lumivex-cli restore-point list | create DESCRIPTION | remove SEQ | restore SEQ\n";

std::optional<TNVLXRestorePoint> findPoint(TNVLXSystemRestore& service, const std::string& seq) {
    service.ListRestorePoints();
    for (int i = 0; i < service.Count(); ++i)
        if (service.RestorePoint(i).SequenceNumber == seq)
            return service.RestorePoint(i);
    return std::nullopt;
}

} // namespace

int runRestorePoint(const std::vector<std::string>& args, Console& io) {
    if (args.empty()) {
        io.err << kRestorePointUsage;
        return 2;
    }
    const std::string& action = args[0];
    try {
        TNVLXSystemRestore service;
        if (action == "list" && args.size() == 1) {
            service.ListRestorePoints();
            for (int i = 0; i < service.Count(); ++i) {
                const TNVLXRestorePoint& p = service.RestorePoint(i);
                io.out << p.SequenceNumber << '\t' << common::SystemDateTimeText(p.CreationTime)
                       << '\t' << TNVLXSystemRestore::TypeName(p.RestorePointType) << '\t'
                       << text::ansiToUtf8(p.Description) << '\n';
            }
            return 0;
        }
        if (action == "create" && args.size() == 2)
            return service.CreateRestorePoint(text::utf8ToAnsi(args[1])) ? 0 : 1;
        if ((action == "remove" || action == "restore") && args.size() == 2) {
            std::optional<TNVLXRestorePoint> point = findPoint(service, args[1]);
            if (!point) {
                io.err << "lumivex-cli: restore-point: no restore point " << args[1] << '\n';
                return 1;
            }
            if (action == "remove")
                return service.RemoveRestorePoint(*point) ? 0 : 1;
            if (!service.Restore(*point))
                return 1;
            io.out << "The machine returns to restore point " << args[1]
                   << " when it next starts\n";
            return 0;
        }
    } catch (const ESystemRestoreError& e) {
        io.err << "lumivex-cli: restore-point: " << text::ansiToUtf8(e.what()) << '\n';
        return 1;
    }
    io.err << kRestorePointUsage;
    return 2;
}

} // namespace lx::cli
