#include "SystemRestore/RestorePointFile.h"

#include "platform/text/LineField.h"

#include <charconv>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <system_error>

namespace lx::systemrestore {

namespace fs = std::filesystem;

namespace {

template <typename T> std::optional<T> number(std::string_view s) {
    T v{};
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || end != s.data() + s.size() || s.empty())
        return std::nullopt;
    return v;
}

} // namespace

std::string formatRestorePointRecord(const RestorePointRecord& r) {
    std::string out;
    out += "sequence=" + std::to_string(r.sequence) + "\n";
    out += "description=" + text::escapeLineField(r.description) + "\n";
    if (r.type)
        out += "type=" + std::to_string(*r.type) + "\n";
    out += "eventType=" + std::to_string(r.eventType) + "\n";
    out += "creationTime=" + text::escapeLineField(r.creationTime) + "\n";
    return out;
}

std::optional<RestorePointRecord> parseRestorePointRecord(std::string_view text) {
    RestorePointRecord r;
    bool haveSequence = false;
    while (!text.empty()) {
        const size_t eol = text.find('\n');
        std::string_view line = text.substr(0, eol);
        text = eol == std::string_view::npos ? std::string_view{} : text.substr(eol + 1);
        const size_t eq = line.find('=');
        if (eq == std::string_view::npos)
            continue;
        const std::string_view name = line.substr(0, eq);
        const std::string_view value = line.substr(eq + 1);
        if (name == "sequence") {
            auto n = number<std::int64_t>(value);
            if (!n || *n <= 0)
                return std::nullopt;
            r.sequence = *n;
            haveSequence = true;
        } else if (name == "description") {
            r.description = text::unescapeLineField(value);
        } else if (name == "type") {
            r.type = number<int>(value);
        } else if (name == "eventType") {
            r.eventType = number<int>(value).value_or(0);
        } else if (name == "creationTime") {
            r.creationTime = text::unescapeLineField(value);
        }
    }
    if (!haveSequence || r.creationTime.empty())
        return std::nullopt;
    return r;
}

bool writeRestorePointRecord(const fs::path& file, const RestorePointRecord& record) {
    fs::path temp = file;
    temp += ".new";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out << formatRestorePointRecord(record);
        out.flush();
        if (!out)
            return false;
    }
    std::error_code ec;
    fs::rename(temp, file, ec);
    return !ec;
}

std::optional<RestorePointRecord> readRestorePointRecord(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return parseRestorePointRecord(text.str());
}

std::string wmiTimeNow() {
    using namespace std::chrono;
    const auto now = floor<microseconds>(system_clock::now());
    const auto day = floor<days>(now);
    const year_month_day ymd{day};
    const hh_mm_ss hms{now - day};
    char text[40];
    std::snprintf(text, sizeof text, "%04d%02u%02u%02d%02d%02d.%06lld+000",
                  static_cast<int>(ymd.year()), unsigned(ymd.month()), unsigned(ymd.day()),
                  static_cast<int>(hms.hours().count()), static_cast<int>(hms.minutes().count()),
                  static_cast<int>(hms.seconds().count()),
                  static_cast<long long>(hms.subseconds().count()));
    return text;
}

} // namespace lx::systemrestore
