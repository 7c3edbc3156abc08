#include "cli/MonitorCommand.h"

#include "cli/InterruptFlush.h"
#include "cli/JsonText.h"
#include "cli/RegKeyName.h"
#include "tools/MonitorFiles.h"
#include "tools/RegistryMonitorService.h"

#include <csignal>
#include <mutex>
#include <unistd.h>

namespace lx::cli {

namespace {

// Line breaks inside a field would break the one-line-per-record form.
std::string oneLine(const std::string& text) {
    std::string out;
    for (const char c : text) {
        if (c == '\r')
            out += "\\r";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\t')
            out += "\\t";
        else
            out += c;
    }
    return out;
}

} // namespace

std::string monitorRecordLine(const std::vector<std::string>& record, bool json) {
    static constexpr const char* kFields[] = {"time", "action", "path", "value", "old"};
    std::string line;
    if (json) {
        line = "{";
        for (std::size_t i = 0; i < 5 && i < record.size(); ++i) {
            if (i)
                line += ",";
            line += jsonQuoted(kFields[i]) + ":" + jsonQuoted(record[i]);
        }
        return line + "}";
    }
    for (std::size_t i = 0; i < 5 && i < record.size(); ++i) {
        if (i)
            line += '\t';
        line += oneLine(record[i]);
    }
    return line;
}

int runMonitor(const std::vector<std::string>& args, Console& io,
               const std::function<void()>& until) {
    tools::MonitorServiceHooks hooks;
    bool json = false;
    for (const std::string& arg : args) {
        if (arg == "--json") {
            json = true;
            continue;
        }
        const auto key = parseKeyName(arg);
        if (!key) {
            io.err << "lumivex-cli: not a registry key: " << arg << '\n';
            return 2;
        }
        hooks.Keys.push_back(key->display());
    }
    hooks.UseKeys = !hooks.Keys.empty();
    if (!hooks.UseKeys) {
        hooks.Keys = tools::ReadMonitorKeys(tools::MonitorKeysPath());
        if (hooks.Keys.empty()) {
            io.err << "lumivex-cli: no keys to watch: name them, or add them to "
                      "\"regmonitor.dat\" on the Registry Monitor page\n";
            return 2;
        }
        hooks.UseKeys = true;
    }
    // The desktop program keeps the change log; this command only reports.
    hooks.Log = false;
    std::mutex printing;
    hooks.BatchSeen = [&](const std::vector<std::string>& batch) {
        std::lock_guard guard(printing);
        for (std::size_t i = 0; i + tools::kRecordLines <= batch.size(); i += tools::kRecordLines)
            io.out << monitorRecordLine(
                          {batch.begin() + static_cast<std::ptrdiff_t>(i),
                           batch.begin() + static_cast<std::ptrdiff_t>(i + tools::kRecordLines)},
                          json)
                   << '\n';
        io.out.flush();
    };
    auto service = std::make_shared<tools::TRegistryMonitorService>(std::move(hooks));
    service->ServiceStart();
    const tools::TRegistryWatchdog* dog = service->Watchdog();
    if (!dog || dog->ActiveCount() == 0) {
        io.err << "lumivex-cli: none of the keys can be opened\n";
        service->ServiceStop();
        return 1;
    }
    {
        std::lock_guard guard(printing);
        io.err << "lumivex-cli: watching " << dog->ActiveCount() << " key(s); Ctrl+C ends\n";
    }
    if (until)
        until();
    else
        waitForInterrupt();
    service->ServiceStop();
    return 0;
}

} // namespace lx::cli
