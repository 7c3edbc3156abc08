#include "cli/BhoCommand.h"

#include "BHOManager/BhoObjects.h"
#include "Common/PromptService.h"
#include "cli/ConsolePrompts.h"
#include "cli/JsonText.h"
#include "platform/registry/TRegistry.h"
#include "platform/text/Encoding.h"

#include <chrono>
#include <optional>

namespace lx::cli {

namespace {

using bho::BhoChange;
using bho::TBhoInfo;
using bho::TNVLXBhoObjects;

constexpr const char* kBhoUsage = "usage: lumivex-cli bho list [--json]\n"
                                  "       lumivex-cli bho disable|enable CLSID [/reg:32|/reg:64]\n"
                                  "       lumivex-cli bho delete CLSID [/reg:32|/reg:64] [--yes]\n";

const char* platformOf(const TBhoInfo& r) {
    return r.Wow64 ? "64-bit" : "32-bit";
}

// A full enumeration; false when it ended early (what it found is still in `records`).
bool enumerate(std::vector<TBhoInfo>& records, Console& io) {
    auto enumerator = common::TNVLXRegistryCommon::Create<TNVLXBhoObjects>(true);
    enumerator->Resume();
    enumerator->WaitFor(std::chrono::hours(1));
    records = enumerator->Records();
    if (const auto fatal = enumerator->FatalException()) {
        try {
            std::rethrow_exception(fatal);
        } catch (const std::exception& e) {
            io.err << "lumivex-cli: bho: " << text::ansiToUtf8(e.what()) << '\n';
        }
        return false;
    }
    return true;
}

void printList(const std::vector<TBhoInfo>& records, bool json, Console& io) {
    if (!json) {
        for (const TBhoInfo& r : records)
            io.out << (r.Enabled ? "enabled" : "disabled") << '\t' << platformOf(r) << '\t'
                   << text::ansiToUtf8(r.ClassId) << '\t' << text::ansiToUtf8(r.Name) << '\t'
                   << text::ansiToUtf8(r.Version) << '\t' << text::ansiToUtf8(r.Description) << '\t'
                   << text::ansiToUtf8(r.ModulePath) << '\n';
        return;
    }
    io.out << '[';
    for (std::size_t i = 0; i < records.size(); ++i) {
        const TBhoInfo& r = records[i];
        io.out << (i ? ",\n " : "") << "{\"clsid\":" << jsonString(r.ClassId)
               << ",\"name\":" << jsonString(r.Name) << ",\"platform\":\"" << platformOf(r)
               << "\",\"enabled\":" << (r.Enabled ? "true" : "false")
               << ",\"version\":" << jsonString(r.Version)
               << ",\"description\":" << jsonString(r.Description)
               << ",\"modulePath\":" << jsonString(r.ModulePath) << '}';
    }
    io.out << "]\n";
}

struct ChangeArgs {
    std::string action;
    std::string classId;
    std::optional<bool> wow64;
    bool assumeYes = false;
};

std::optional<ChangeArgs> parseChange(const std::vector<std::string>& args) {
    ChangeArgs c;
    c.action = args[0];
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string lower = text::asciiLower(args[i]);
        if (lower == "/reg:32" && !c.wow64)
            c.wow64 = false;
        else if (lower == "/reg:64" && !c.wow64)
            c.wow64 = true;
        else if ((lower == "--yes" || lower == "-y") && c.action == "delete")
            c.assumeYes = true;
        else if (c.classId.empty() && !args[i].empty() && args[i][0] != '-')
            c.classId = text::utf8ToAnsi(args[i]);
        else
            return std::nullopt;
    }
    if (c.classId.empty())
        return std::nullopt;
    return c;
}

int change(const ChangeArgs& c, Console& io) {
    std::vector<TBhoInfo> records;
    enumerate(records, io);
    std::vector<TBhoInfo> matches;
    for (const TBhoInfo& r : records)
        if (text::equalsNoCase(r.ClassId, c.classId) && (!c.wow64 || *c.wow64 == (r.Wow64 != 0)))
            matches.push_back(r);
    const std::string shown = text::ansiToUtf8(c.classId);
    if (matches.empty()) {
        io.err << "lumivex-cli: bho: no browser helper object " << shown
               << (c.wow64 ? (*c.wow64 ? " in the 64-bit view" : " in the 32-bit view") : "")
               << '\n';
        return 1;
    }
    if (matches.size() > 1) {
        io.err << "lumivex-cli: bho: " << shown
               << " is registered in both views; add /reg:32 or /reg:64\n";
        return 2;
    }
    const TBhoInfo& r = matches.front();
    const bool wow64 = r.Wow64 != 0;
    common::ScopedPrompts prompts(std::make_shared<ConsolePrompts>(io, c.assumeYes));
    const std::string caption(common::kAppCaption);
    try {
        if (c.action == "delete") {
            if (common::ShowMessageBox(std::string(bho::kDeleteQuestionText), caption,
                                       common::PromptIcon::Question,
                                       common::PromptButtons::YesNo) != common::PromptButton::Yes)
                return 1;
            TNVLXBhoObjects::Delete(r);
            io.out << "Deleted " << shown << " (" << platformOf(r) << ")\n";
            return 0;
        }
        const bool disable = c.action == "disable";
        if (disable != (r.Enabled != 0)) {
            io.err << "lumivex-cli: bho: " << shown << " is "
                   << (r.Enabled ? "enabled" : "disabled") << " already\n";
            return 1;
        }
        auto enumerator = common::TNVLXRegistryCommon::Create<TNVLXBhoObjects>(true);
        const BhoChange done = disable ? enumerator->Disable(r.ClassId, r.ModulePath, wow64)
                                       : enumerator->Enable(r.ClassId, r.ModulePath, wow64);
        if (done != BhoChange::Done)
            return 1;
        io.out << (disable ? "Disabled " : "Enabled ") << shown << " (" << platformOf(r) << ")\n";
        return 0;
    } catch (const platform::ERegistryException&) {
        const std::string_view text = c.action == "delete"    ? bho::kDeleteErrorText
                                      : c.action == "disable" ? bho::kDisableErrorText
                                                              : bho::kEnableErrorText;
        common::ShowMessageBox(std::string(text), caption, common::PromptIcon::Error);
        return 1;
    }
}

} // namespace

int runBho(const std::vector<std::string>& args, Console& io) {
    if (args.empty()) {
        io.err << kBhoUsage;
        return 2;
    }
    if (args[0] == "list") {
        bool json = false;
        for (std::size_t i = 1; i < args.size(); ++i) {
            if (args[i] != "--json") {
                io.err << kBhoUsage;
                return 2;
            }
            json = true;
        }
        std::vector<TBhoInfo> records;
        const bool whole = enumerate(records, io);
        printList(records, json, io);
        return whole ? 0 : 1;
    }
    if (args[0] == "disable" || args[0] == "enable" || args[0] == "delete") {
        if (const auto c = parseChange(args))
            return change(*c, io);
    }
    io.err << kBhoUsage;
    return 2;
}

} // namespace lx::cli
