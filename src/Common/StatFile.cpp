#include "Common/StatFile.h"

#include "Common/SharedFileIo.h"
#include "Common/StatIniText.h"
#include "Common/StatKeys.h"
#include "Common/StatTime.h"

#include <charconv>
#include <cstdint>
#include <mutex>

namespace lx::common {

namespace {

// The user-interface thread and the monitor threads share the file; one lock for every statistics
// file of the process keeps read-modify-write steps from losing each other's changes.
std::mutex& FileLock() {
    static std::mutex lock;
    return lock;
}

std::optional<std::string> ReadRaw(const std::filesystem::path& path, std::string_view section,
                                   std::string_view key) {
    const auto bytes = ReadWholeFile(path);
    if (!bytes)
        return std::nullopt;
    return StatIniText::Parse(*bytes).Find(section, key);
}

bool WriteRaw(const std::filesystem::path& path, std::string_view section, std::string_view key,
              std::string_view value) {
    StatIniText ini = StatIniText::Parse(ReadWholeFile(path).value_or(std::string()));
    ini.Set(section, key, value);
    // Counters change once per fixed problem; a disk flush each time would slow a repair down.
    return ReplaceFileContents(path, ini.Serialize(), FileFlush::None);
}

} // namespace

std::int64_t StatParseInt(std::string_view text, std::int64_t defaultValue) {
    int base = 10;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        text.remove_prefix(2);
        base = 16;
    }
    if (base == 10 && !text.empty() && text.front() == '+')
        text.remove_prefix(1);
    std::int64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    if (ec != std::errc() || end != text.data() + text.size() || text.empty())
        return defaultValue;
    if (base == 16 && !text.empty() && text.front() == '-')
        return defaultValue;
    return value;
}

StatFile::StatFile(std::filesystem::path hostPath, const LocalClock& clock)
    : path_(std::move(hostPath)), clock_(&clock) {}

std::string StatFile::StatReadText(std::string_view section, std::string_view key,
                                   std::string_view defaultText) const {
    std::optional<std::string> raw;
    {
        std::lock_guard lock(FileLock());
        raw = ReadRaw(path_, section, key);
    }
    return raw ? StatTrimValue(*raw) : std::string(defaultText);
}

std::int64_t StatFile::StatReadInt(std::string_view section, std::string_view key,
                                   std::int64_t defaultValue) const {
    std::optional<std::string> raw;
    {
        std::lock_guard lock(FileLock());
        raw = ReadRaw(path_, section, key);
    }
    return raw ? StatParseInt(StatTrimValue(*raw), defaultValue) : defaultValue;
}

bool StatFile::StatReadBool(std::string_view section, std::string_view key,
                            bool defaultValue) const {
    return StatReadInt(section, key, defaultValue ? 1 : 0) != 0;
}

bool StatFile::StatWriteText(std::string_view section, std::string_view key,
                             std::string_view text) const {
    std::lock_guard lock(FileLock());
    return WriteRaw(path_, section, key, text);
}

bool StatFile::StatWriteInt(std::string_view section, std::string_view key,
                            std::int64_t value) const {
    return StatWriteText(section, key, std::to_string(value));
}

bool StatFile::StatWriteBool(std::string_view section, std::string_view key, bool value) const {
    return StatWriteText(section, key, value ? "1" : "0");
}

bool StatFile::StatIncrement(std::string_view key, std::int64_t amount) const {
    std::lock_guard lock(FileLock());
    const auto raw = ReadRaw(path_, LUMIVEX_MAIN_SECTION, key);
    const std::int64_t current = raw ? StatParseInt(StatTrimValue(*raw), 0) : 0;
    std::int64_t sum = 0;
    if (__builtin_add_overflow(current, amount, &sum))
        sum = amount > 0 ? INT64_MAX : INT64_MIN;
    return WriteRaw(path_, LUMIVEX_MAIN_SECTION, key, std::to_string(sum));
}

bool StatFile::StatRecordNow(std::string_view key) const {
    return StatWriteText(LUMIVEX_MAIN_SECTION, key, FormatStatTime(clock_->Now()));
}

} // namespace lx::common
