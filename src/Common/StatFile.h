#pragma once
// The statistics file: counters, times and switches in one initialisation file. Every call opens
// the file, does one read or one write and closes it again; a missing file or key reads as the
// caller's default, a write creates the file, the section and the key.

#include "Common/SharedClock.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace lx::common {

class StatFile {
public:
    // clock is used by StatRecordNow and must outlive this object.
    explicit StatFile(std::filesystem::path hostPath, const LocalClock& clock = SystemClock());

    const std::filesystem::path& Path() const { return path_; }

    // Values come back with blanks trimmed and one pair of enclosing quotes removed.
    std::string StatReadText(std::string_view section, std::string_view key,
                             std::string_view defaultText) const;
    // Decimal, or hexadecimal after "0x"; anything else (or out of range) gives the default.
    std::int64_t StatReadInt(std::string_view section, std::string_view key,
                             std::int64_t defaultValue) const;
    // Read as an integer, non-zero meaning true.
    bool StatReadBool(std::string_view section, std::string_view key, bool defaultValue) const;

    // Writes return false when the file cannot be written; the old contents then stay.
    bool StatWriteText(std::string_view section, std::string_view key, std::string_view text) const;
    bool StatWriteInt(std::string_view section, std::string_view key, std::int64_t value) const;
    bool StatWriteBool(std::string_view section, std::string_view key, bool value) const;

    // In LUMIVEX_MAIN_SECTION: the stored integer (default 0) plus amount. Within the process the
    // read and the write are one step, so concurrent increments are not lost.
    bool StatIncrement(std::string_view key, std::int64_t amount) const;
    // In LUMIVEX_MAIN_SECTION: the clock's current time in the time form.
    bool StatRecordNow(std::string_view key) const;

private:
    std::filesystem::path path_;
    const LocalClock* clock_;
};

// The integer reading of a stored text, as StatReadInt does it.
std::int64_t StatParseInt(std::string_view text, std::int64_t defaultValue);

} // namespace lx::common
