#include "cli/SettingsCommand.h"

#include "Common/ScanSectionTable.h"
#include "cli/RegKeyName.h"
#include "platform/registry/TRegistry.h"
#include "platform/text/Encoding.h"
#include "shell/BackupFolderSave.h"
#include "shell/CommaList.h"
#include "shell/ExclusionList.h"
#include "shell/SafeSettings.h"
#include "shell/ScheduleTimeText.h"

#include <charconv>
#include <functional>
#include <optional>

namespace lx::cli {

namespace {

using shell::TNVLXSettings;
using Texts = std::vector<std::string>;

constexpr const char* kUsage = "usage: lumivex-cli settings get [NAME] | set NAME [VALUE...]\n"
                               "  lists (RegSections, ExcludeDrive, ExcludeKeys, ExcludeFolder) "
                               "take one VALUE per item\n";

struct Setting {
    std::string name;
    bool isList = false;
    // The stored value as shown: one text, or the list's items.
    std::function<Texts(const TNVLXSettings&)> get;
    // Checks the values and writes them; the message that refuses them otherwise.
    std::function<std::string(TNVLXSettings&, const Texts&)> set;
};

Setting named(std::string name, bool isList = false) {
    Setting s;
    s.name = std::move(name);
    s.isList = isList;
    return s;
}

std::optional<bool> parseFlag(std::string_view text) {
    for (const char* yes : {"1", "true", "yes", "on"})
        if (text::equalsNoCase(text, yes))
            return true;
    for (const char* no : {"0", "false", "no", "off"})
        if (text::equalsNoCase(text, no))
            return false;
    return std::nullopt;
}

std::optional<int> parseInt(std::string_view text) {
    int value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

std::string refusal(const std::string& name, const std::string& value, const char* wanted) {
    return "\"" + value + "\" is not a valid " + name + ": " + wanted;
}

Setting flag(std::string name, bool (TNVLXSettings::*read)() const,
             void (TNVLXSettings::*write)(bool)) {
    Setting s = named(name);
    s.get = [read](const TNVLXSettings& st) -> Texts {
        return {shell::FlagOrDefault(st, read) ? "true" : "false"};
    };
    s.set = [name, write](TNVLXSettings& st, const Texts& v) {
        const auto value = parseFlag(v[0]);
        if (!value)
            return refusal(name, v[0], "true or false");
        (st.*write)(*value);
        return std::string();
    };
    return s;
}

Setting weekDay(int day) {
    Setting s = named("WeekDay" + std::to_string(day));
    s.get = [day](const TNVLXSettings& st) -> Texts {
        return {shell::WeekDayOrDefault(st, day) ? "true" : "false"};
    };
    s.set = [name = s.name, day](TNVLXSettings& st, const Texts& v) {
        const auto value = parseFlag(v[0]);
        if (!value)
            return refusal(name, v[0], "true or false");
        st.WriteWeekDay(day, *value);
        return std::string();
    };
    return s;
}

Setting number(std::string name, int (*read)(const TNVLXSettings&),
               void (TNVLXSettings::*write)(int), int min, int max) {
    Setting s = named(name);
    s.get = [read](const TNVLXSettings& st) -> Texts { return {std::to_string(read(st))}; };
    s.set = [name, write, min, max](TNVLXSettings& st, const Texts& v) {
        const auto value = parseInt(v[0]);
        if (!value || *value < min || *value > max) {
            const std::string range = std::to_string(min) + " to " + std::to_string(max);
            return refusal(name, v[0], range.c_str());
        }
        (st.*write)(*value);
        return std::string();
    };
    return s;
}

Setting interval(std::string name, std::string (TNVLXSettings::*read)() const,
                 void (TNVLXSettings::*write)(const std::string&)) {
    Setting s = named(name);
    s.get = [read](const TNVLXSettings& st) -> Texts {
        return {shell::IntervalOrDefault(st, read)};
    };
    s.set = [name, write](TNVLXSettings& st, const Texts& v) {
        const auto value = shell::IntervalValue(v[0]);
        if (!value)
            return refusal(name, v[0], "a whole number from 1 to 10000");
        (st.*write)(std::to_string(*value));
        return std::string();
    };
    return s;
}

Setting timeOfDay(std::string name, std::string (TNVLXSettings::*read)() const,
                  void (TNVLXSettings::*write)(const std::string&)) {
    Setting s = named(name);
    s.get = [read](const TNVLXSettings& st) -> Texts { return {shell::TimeOrDefault(st, read)}; };
    s.set = [name, write](TNVLXSettings& st, const Texts& v) {
        const auto seconds = shell::ConvertTimeText(v[0]);
        if (!seconds)
            return refusal(name, v[0], "a time of day such as 14:30");
        (st.*write)(shell::MinuteText(*seconds));
        return std::string();
    };
    return s;
}

Setting timeValue() {
    Setting s = named("TimeValue");
    s.get = [](const TNVLXSettings& st) -> Texts {
        return {text::ansiToUtf8(shell::TextOrDefault(st, &TNVLXSettings::TimeValue))};
    };
    s.set = [](TNVLXSettings& st, const Texts& v) {
        st.WriteTimeValue(text::utf8ToAnsi(v[0]));
        return std::string();
    };
    return s;
}

Setting backupFolder() {
    Setting s = named("backup_folder");
    s.get = [](const TNVLXSettings& st) -> Texts {
        return {text::ansiToUtf8(shell::TextOrDefault(st, &TNVLXSettings::BackupFolder))};
    };
    s.set = [](TNVLXSettings& st, const Texts& v) {
        return text::ansiToUtf8(shell::SaveBackupFolder(st, text::utf8ToAnsi(v[0])));
    };
    return s;
}

Setting sections() {
    Setting s = named("RegSections", true);
    s.get = [](const TNVLXSettings& st) {
        return shell::ListOrDefault(st, &TNVLXSettings::RegSections);
    };
    s.set = [](TNVLXSettings& st, const Texts& v) {
        Texts captions;
        for (const std::string& item : v) {
            const common::ScanSectionRow* row = common::FindScanSectionRow(item);
            if (!row)
                return "\"" + item + "\" is not a scan section";
            // Kept in the section list's order, each once.
            captions.emplace_back(row->ListCaption);
        }
        Texts ordered;
        for (const auto& row : common::kScanSectionRows)
            for (const std::string& c : captions)
                if (c == row.ListCaption) {
                    ordered.push_back(c);
                    break;
                }
        st.WriteRegSections(ordered);
        return std::string();
    };
    return s;
}

Setting exclusions(shell::ExclusionKind kind) {
    Setting s = named(std::string(shell::ExclusionValueName(kind)), true);
    s.get = [kind](const TNVLXSettings& st) {
        Texts out;
        for (const std::string& entry : shell::ReadExclusions(st, kind))
            out.push_back(text::ansiToUtf8(entry));
        return out;
    };
    s.set = [kind](TNVLXSettings& st, const Texts& v) {
        Texts list;
        for (const std::string& item : v) {
            std::string entry = shell::CleanExclusionEntry(kind, text::utf8ToAnsi(item));
            if (kind == shell::ExclusionKind::Key)
                if (auto key = parseKeyName(entry))
                    entry = key->display();
            const auto check = shell::CheckNewEntry(kind, list, entry);
            if (check != shell::EntryCheck::Ok)
                return text::ansiToUtf8(shell::EntryCheckText(check, entry));
            list.push_back(entry);
        }
        shell::WriteExclusions(st, kind, list);
        return std::string();
    };
    return s;
}

const std::vector<Setting>& settingsTable() {
    static const std::vector<Setting> table = [] {
        std::vector<Setting> t;
        t.push_back(backupFolder());
        t.push_back(flag("EnableLogging", &TNVLXSettings::EnableLogging,
                         &TNVLXSettings::WriteEnableLogging));
        t.push_back(
            flag("LoadStartUp", &TNVLXSettings::LoadStartUp, &TNVLXSettings::WriteLoadStartUp));
        t.push_back(
            flag("ShowSplash", &TNVLXSettings::ShowSplash, &TNVLXSettings::WriteShowSplash));
        t.push_back(flag("ShowTips", &TNVLXSettings::ShowTips, &TNVLXSettings::WriteShowTips));
        t.push_back(flag("SystemTrayIcon", &TNVLXSettings::SystemTrayIcon,
                         &TNVLXSettings::WriteSystemTrayIcon));
        t.push_back(flag("DisableSysTrayNotifications", &TNVLXSettings::DisableSysTrayNotifications,
                         &TNVLXSettings::WriteDisableSysTrayNotifications));
        t.push_back(exclusions(shell::ExclusionKind::Drive));
        t.push_back(exclusions(shell::ExclusionKind::Folder));
        t.push_back(exclusions(shell::ExclusionKind::Key));
        t.push_back(flag("Enable", &TNVLXSettings::Enable, &TNVLXSettings::WriteEnable));
        t.push_back(number("ScheduleType", &shell::ScheduleTypeOrDefault,
                           &TNVLXSettings::WriteScheduleType, 0, 5));
        t.push_back(interval("Minutes", &TNVLXSettings::Minutes, &TNVLXSettings::WriteMinutes));
        t.push_back(interval("Hours", &TNVLXSettings::Hours, &TNVLXSettings::WriteHours));
        t.push_back(timeOfDay("Daily", &TNVLXSettings::Daily, &TNVLXSettings::WriteDaily));
        t.push_back(timeOfDay("Weekly", &TNVLXSettings::Weekly, &TNVLXSettings::WriteWeekly));
        t.push_back(timeOfDay("Monthly", &TNVLXSettings::Monthly, &TNVLXSettings::WriteMonthly));
        for (int day = 1; day <= 7; ++day)
            t.push_back(weekDay(day));
        t.push_back(timeValue());
        t.push_back(
            number("ScanType", &shell::ScanTypeOrDefault, &TNVLXSettings::WriteScanType, 0, 1));
        t.push_back(sections());
        t.push_back(number("MonthlyRun", &shell::MonthlyRunOrDefault,
                           &TNVLXSettings::WriteMonthlyRun, 1, 12));
        t.push_back(flag("WindowsStartupRun", &TNVLXSettings::WindowsStartupRun,
                         &TNVLXSettings::WriteWindowsStartupRun));
        t.push_back(
            flag("ScheduledRun", &TNVLXSettings::ScheduledRun, &TNVLXSettings::WriteScheduledRun));
        return t;
    }();
    return table;
}

const Setting* findSetting(std::string_view name) {
    for (const Setting& s : settingsTable())
        if (text::equalsNoCase(s.name, name))
            return &s;
    return nullptr;
}

} // namespace

int runSettings(const std::vector<std::string>& args, Console& io) {
    if (args.empty() || (args[0] != "get" && args[0] != "set")) {
        io.err << kUsage;
        return 2;
    }
    const Setting* setting = nullptr;
    if (args.size() >= 2) {
        setting = findSetting(args[1]);
        if (!setting) {
            io.err << "lumivex-cli: settings: unknown setting \"" << args[1] << "\"\n";
            return 2;
        }
    }
    try {
        TNVLXSettings store;
        if (args[0] == "get" && args.size() == 1) {
            // Every setting, one line each; lists as their comma text.
            for (const Setting& s : settingsTable()) {
                const Texts values = s.get(store);
                io.out << s.name << '='
                       << (s.isList ? shell::CommaListText(values) : values.front()) << '\n';
            }
            return 0;
        }
        if (args[0] == "get" && args.size() == 2) {
            for (const std::string& value : setting->get(store))
                io.out << value << '\n';
            return 0;
        }
        const Texts values(args.begin() + std::min<std::ptrdiff_t>(2, args.size()), args.end());
        if (args[0] == "set" && setting && (setting->isList || values.size() == 1)) {
            if (std::string refused = setting->set(store, values); !refused.empty()) {
                io.err << "lumivex-cli: settings: " << refused << "; nothing was saved\n";
                return 1;
            }
            return 0;
        }
    } catch (const platform::ERegistryException& e) {
        io.err << "lumivex-cli: settings: " << e.what() << '\n';
        return 1;
    }
    io.err << kUsage;
    return 2;
}

} // namespace lx::cli
