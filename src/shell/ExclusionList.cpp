#include "shell/ExclusionList.h"

#include "platform/text/Encoding.h"
#include "shell/SafeSettings.h"

namespace lx::shell {

namespace {

bool isBlank(char c) {
    return static_cast<unsigned char>(c) <= 32;
}

bool isLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

} // namespace

std::string_view ExclusionValueName(ExclusionKind kind) {
    switch (kind) {
    case ExclusionKind::Drive:
        return "ExcludeDrive";
    case ExclusionKind::Key:
        return "ExcludeKeys";
    case ExclusionKind::Folder:
        break;
    }
    return "ExcludeFolder";
}

std::optional<ExclusionKind> ExclusionKindFromName(std::string_view name) {
    if (text::equalsNoCase(name, "drive"))
        return ExclusionKind::Drive;
    if (text::equalsNoCase(name, "key"))
        return ExclusionKind::Key;
    if (text::equalsNoCase(name, "folder"))
        return ExclusionKind::Folder;
    return std::nullopt;
}

std::vector<std::string> ReadExclusions(const TNVLXSettings& settings, ExclusionKind kind) {
    switch (kind) {
    case ExclusionKind::Drive:
        return ListOrDefault(settings, &TNVLXSettings::ExcludeDrive);
    case ExclusionKind::Key:
        return ListOrDefault(settings, &TNVLXSettings::ExcludeKeys);
    case ExclusionKind::Folder:
        break;
    }
    return ListOrDefault(settings, &TNVLXSettings::ExcludeFolder);
}

void WriteExclusions(TNVLXSettings& settings, ExclusionKind kind,
                     const std::vector<std::string>& items) {
    switch (kind) {
    case ExclusionKind::Drive:
        settings.WriteExcludeDrive(items);
        return;
    case ExclusionKind::Key:
        settings.WriteExcludeKeys(items);
        return;
    case ExclusionKind::Folder:
        settings.WriteExcludeFolder(items);
        return;
    }
}

std::string CleanExclusionEntry(ExclusionKind kind, std::string_view entry) {
    while (!entry.empty() && isBlank(entry.front()))
        entry.remove_prefix(1);
    while (!entry.empty() && isBlank(entry.back()))
        entry.remove_suffix(1);
    std::string out(entry);
    if (kind == ExclusionKind::Drive && !out.empty() && isLetter(out[0]) &&
        (out.size() == 1 || out.substr(1) == ":" || out.substr(1) == ":\\"))
        out = std::string(1, text::asciiUpper(out[0])) + ":\\";
    return out;
}

std::optional<std::size_t> FindEntry(const std::vector<std::string>& list, std::string_view entry) {
    for (std::size_t i = 0; i < list.size(); ++i)
        if (text::equalsNoCase(list[i], entry))
            return i;
    return std::nullopt;
}

EntryCheck CheckNewEntry(ExclusionKind kind, const std::vector<std::string>& list,
                         std::string_view cleaned) {
    if (cleaned.empty())
        return EntryCheck::Empty;
    if (kind == ExclusionKind::Drive &&
        (cleaned.size() != 3 || !isLetter(cleaned[0]) || cleaned.substr(1) != ":\\"))
        return EntryCheck::NotADrive;
    if (FindEntry(list, cleaned))
        return EntryCheck::Duplicate;
    return EntryCheck::Ok;
}

std::string EntryCheckText(EntryCheck check, std::string_view entry) {
    switch (check) {
    case EntryCheck::Ok:
        return {};
    case EntryCheck::Empty:
        return "An empty entry cannot be excluded";
    case EntryCheck::Duplicate:
        return "\"" + std::string(entry) + "\" is already in the list";
    case EntryCheck::NotADrive:
        break;
    }
    return "\"" + std::string(entry) + "\" is not a drive; write a drive as C:\\";
}

} // namespace lx::shell
