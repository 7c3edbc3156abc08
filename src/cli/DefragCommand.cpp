#include "cli/DefragCommand.h"

#include "Common/PromptService.h"
#include "cli/ConsolePrompts.h"
#include "cli/JsonText.h"
#include "defrag/DefragFigures.h"
#include "defrag/HiveList.h"
#include "defrag/RegistryHive.h"
#include "platform/text/Encoding.h"

#include <cstdio>
#include <memory>

namespace lx::cli {

namespace {

using defrag::TNVRegistryHive;

constexpr const char* kDefragUsage = "usage: lumivex-cli defrag analyze [--json] | run [--yes]\n";
constexpr const char* kRunQuestion =
    "Compact the registry hives now? The compact hives are loaded when the machine next starts.";

std::string utf8(const std::string& ansi) {
    return text::ansiToUtf8(ansi);
}

std::string padded(std::string text, std::size_t width) {
    if (text.size() < width)
        text.append(width - text.size(), ' ');
    return text + "  ";
}

void printTable(TNVRegistryHive& engine, Console& io) {
    io.out << padded("Registry hive", 28) << padded("Saving (%)", 20) << padded("Size now", 12)
           << padded("Size after", 12) << "Bytes now -> after\n";
    for (int i = 0; i < engine.HiveCount(); ++i) {
        const defrag::THiveInfo hive = engine.GetHiveInfo(i);
        const defrag::TDefragRow row = defrag::RowOf(hive);
        io.out << padded(utf8(row.hive), 28) << padded(row.saving, 20) << padded(row.sizeNow, 12)
               << padded(row.sizeAfter, 12) << hive.sizeNow << " -> " << hive.sizeAfter << '\n';
    }
    const defrag::TDefragSummary s =
        defrag::SummaryOf(engine.TotalSizeNow(), engine.TotalSizeAfter());
    io.out << "Current Windows Registry size: " << s.before << " (" << engine.TotalSizeNow()
           << " bytes)\n"
           << "New Windows Registry size: " << s.after << " (" << engine.TotalSizeAfter()
           << " bytes)\n"
           << "Space Saved: " << s.saved << '\n';
}

void printJson(TNVRegistryHive& engine, Console& io) {
    io.out << "{\"hives\":[";
    for (int i = 0; i < engine.HiveCount(); ++i) {
        const defrag::THiveInfo hive = engine.GetHiveInfo(i);
        io.out << (i ? "," : "") << "{\"name\":" << jsonString(hive.name)
               << ",\"file\":" << jsonString(hive.file) << ",\"sizeNow\":" << hive.sizeNow
               << ",\"sizeAfter\":" << hive.sizeAfter
               << ",\"saving\":" << jsonString(defrag::RowOf(hive).saving) << '}';
    }
    io.out << "],\"totalNow\":" << engine.TotalSizeNow()
           << ",\"totalAfter\":" << engine.TotalSizeAfter() << ",\"errors\":[";
    bool first = true;
    for (const std::string& line : engine.ErrorList()) {
        io.out << (first ? "" : ",") << jsonString(line);
        first = false;
    }
    for (const defrag::TSkippedHive& s : engine.Skipped()) {
        io.out << (first ? "" : ",") << jsonString(s.entry + ": " + s.reason);
        first = false;
    }
    io.out << "]}\n";
}

} // namespace

int runDefrag(const std::vector<std::string>& args, Console& io) {
    if (args.empty() || (args[0] != "analyze" && args[0] != "run")) {
        io.err << kDefragUsage;
        return 2;
    }
    const bool analyse = args[0] == "analyze";
    bool json = false;
    bool assumeYes = false;
    for (std::size_t i = 1; i < args.size(); ++i) {
        if (analyse && args[i] == "--json") {
            json = true;
        } else if (!analyse && (args[i] == "--yes" || args[i] == "-y")) {
            assumeYes = true;
        } else {
            io.err << kDefragUsage;
            return 2;
        }
    }
    common::ScopedPrompts prompts(std::make_shared<ConsolePrompts>(io, assumeYes));
    try {
        TNVRegistryHive engine;
        if (!analyse && !assumeYes && !(io.confirm && io.confirm(kRunQuestion)))
            return 1;
        engine.OnProgress = [&](int index, const std::string& text) {
            if (text == defrag::kProgressDone)
                io.err << "defrag: done\n";
            else
                io.err << "defrag: " << (analyse ? "analyzing " : "compacting ") << utf8(text)
                       << " (" << index + 1 << " of " << engine.HiveCount() << ")\n";
        };
        const bool ok = engine.CompactHives(analyse);
        if (json)
            printJson(engine, io);
        else
            printTable(engine, io);
        return ok && engine.Skipped().empty() ? 0 : 1;
    } catch (const std::exception& e) {
        io.err << "lumivex-cli: defrag: " << utf8(e.what()) << '\n';
        return 1;
    }
}

} // namespace lx::cli
