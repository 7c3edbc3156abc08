/*
 * Reads one uninstall key into a TUninstallEntry and formats its values for display.
 * ReadUninstallEntry passes the key name and every text value through CutEntryText, converts
 * EstimatedSize from kilobytes to bytes, stores the key's last-write time as a raw FILETIME count,
 * and parses InstallDate with ParseInstallDate. SizeText turns a byte count such as EstimatedSize
 * into a short text.
 */
#include "manager/UninstallEntry.h"

#include "Common/SharedText.h"
#include "manager/UninstallValues.h"
#include "platform/win32/RegistryApi.h"

#include <cmath>

namespace lx::manager {

std::string CutEntryText(std::string text) {
    if (text.size() <= kEntryTextLimit)
        return text;
    // Checks the byte just past the limit; if it is a continuation byte, the cut moves back onto
    // that character's lead byte, which is dropped too. A two-byte character at indexes 254 and
    // 255 leaves a 254-byte text.
    std::size_t cut = kEntryTextLimit;
    // Back off to the start of a character: a continuation byte is 10xxxxxx.
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
        --cut;
    text.resize(cut);
    return text;
}

std::optional<common::LocalTime> ParseInstallDate(std::string_view text) {
    // Only exactly eight ASCII digits get past these checks; a text with a dash or a leading blank
    // is rejected before any number is read.
    if (text.size() != 8)
        return std::nullopt;
    for (char c : text)
        if (c < '0' || c > '9')
            return std::nullopt;
    auto number = [&](std::size_t from, std::size_t count) {
        int v = 0;
        for (std::size_t i = from; i < from + count; ++i)
            v = v * 10 + (text[i] - '0');
        return v;
    };
    const int year = number(0, 4), month = number(4, 2), day = number(6, 2);
    const std::chrono::year_month_day ymd{std::chrono::year(year),
                                          std::chrono::month(static_cast<unsigned>(month)),
                                          std::chrono::day(static_cast<unsigned>(day))};
    // ymd.ok() rejects month 00 or 13 and any day past the month's end, leap years included; year
    // 0000 is refused separately.
    if (year < 1 || !ymd.ok())
        return std::nullopt;
    // The result is midnight, local time, at the start of that day.
    return common::LocalTime(std::chrono::local_days(ymd));
}

std::string SizeText(std::int64_t bytes) {
    // Exactly 1024 stays in bytes ("1024 B"). 1025 becomes 1025/1024, about 1.001, which rounds to
    // "1 KB".
    if (bytes <= 1024)
        return std::to_string(bytes) + " B";
    static constexpr const char* kUnits[] = {"", "KB", "MB", "GB", "TB"};
    double size = static_cast<double>(bytes);
    int divisions = 0;
    // The loop divides only while the value is above 1024, so a shown number can reach 1024:
    // 1,048,576 bytes gives 1024 with KB, not 1 with MB.
    while (size > 1024) {
        size /= 1024;
        ++divisions;
    }
    const std::string digits = std::to_string(static_cast<long long>(std::llround(size)));
    // Five or more divisions leave nothing after the space.
    return common::GroupThousands(digits) + " " + (divisions <= 4 ? kUnits[divisions] : "");
}

TUninstallEntry ReadUninstallEntry(HKEY key, const std::string& keyName) {
    TUninstallEntry e;
    auto text = [&](const char* name) {
        return CutEntryText(ReadTextValue(key, name).value_or(""));
    };
    e.KeyName = CutEntryText(keyName);
    e.UninstallCommand = text("UninstallString");
    e.InstallLocation = text("InstallLocation");
    e.DisplayName = text("DisplayName");
    e.ModifyCommand = text("ModifyPath");
    e.DisplayVersion = text("DisplayVersion");
    e.DisplayIcon = text("DisplayIcon");
    e.Publisher = text("Publisher");
    e.Readme = text("Readme");
    e.Comments = text("Comments");
    e.Contact = text("Contact");
    e.HelpLink = text("HelpLink");
    // EstimatedSize is stored in kilobytes; a value of 2048 becomes 2,097,152 bytes.
    if (const auto kb = ReadNumberValue(key, "EstimatedSize"))
        e.EstimatedSize = *kb * 1024;
    FILETIME written{};
    // Only the last-write time is requested; if the call fails, KeyWritten stays 0.
    if (RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                         nullptr, nullptr, nullptr, &written) == ERROR_SUCCESS)
        e.KeyWritten = static_cast<std::int64_t>((std::uint64_t(written.dwHighDateTime) << 32) |
                                                 written.dwLowDateTime);
    e.InstallDate = ParseInstallDate(text("InstallDate"));
    e.WebAddress = text("URLInfoAbout");
    // URLUpdateInfo is used only when URLInfoAbout is absent, empty or of the wrong type.
    if (e.WebAddress.empty())
        e.WebAddress = text("URLUpdateInfo");
    return e;
}

} // namespace lx::manager
