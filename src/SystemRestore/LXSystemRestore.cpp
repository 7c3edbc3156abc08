#include "SystemRestore/LXSystemRestore.h"

#include "SystemRestore/SrClientApi.h"
#include "platform/win32/RegistryApi.h"
#include "platform/win32/SystemApi.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <ctime>

namespace lx::systemrestore {

namespace {

// Wine reports Windows 10 unless the prefix's registry says otherwise.
constexpr int kDefaultWindowsMajor = 10;

int readWindowsMajor() {
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion", 0,
                      KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
        return kDefaultWindowsMajor;
    int major = kDefaultWindowsMajor;
    DWORD type = 0, number = 0, size = sizeof number;
    // Windows 10 keeps "6.3" in CurrentVersion for old programs; the DWORD tells the truth.
    if (RegQueryValueExA(key, "CurrentMajorVersionNumber", nullptr, &type,
                         reinterpret_cast<BYTE*>(&number), &size) == ERROR_SUCCESS &&
        type == REG_DWORD && size == sizeof number) {
        major = static_cast<int>(number);
    } else {
        char text[32] = {};
        size = sizeof text - 1;
        if (RegQueryValueExA(key, "CurrentVersion", nullptr, &type, reinterpret_cast<BYTE*>(text),
                             &size) == ERROR_SUCCESS &&
            type == REG_SZ) {
            int parsed = 0;
            auto [end, ec] = std::from_chars(text, text + strnlen(text, sizeof text), parsed);
            if (ec == std::errc() && end != text)
                major = parsed;
        }
    }
    RegCloseKey(key);
    return major;
}

int digits(std::string_view text, std::size_t from, std::size_t count) {
    int value = 0;
    const char* first = text.data() + from;
    auto [end, ec] = std::from_chars(first, first + count, value);
    if (ec != std::errc() || end != first + count)
        throw ESystemRestoreError("'" + std::string(text) + "' is not a valid date and time");
    return value;
}

} // namespace

TNVLXSystemRestore::TNVLXSystemRestore() : windowsMajor_(readWindowsMajor()) {}

bool TNVLXSystemRestore::CreateRestorePoint(const std::string& description) {
    RESTOREPOINTINFOA request;
    request.dwEventType = BEGIN_SYSTEM_CHANGE;
    request.dwRestorePtType = windowsMajor_ >= 6 ? 16 : CHECKPOINT;
    request.llSequenceNumber = 0;
    // The request holds 63 characters and its zero.
    const std::size_t length = std::min(description.size(), sizeof request.szDescription - 1);
    std::memcpy(request.szDescription, description.data(), length);
    request.szDescription[length] = '\0';

    STATEMGRSTATUS status;
    if (!SRSetRestorePointA(&request, &status))
        throw ESystemRestoreError("Error at start of operation: " + ErrorText(status.nStatus));

    request.dwEventType = END_SYSTEM_CHANGE;
    request.llSequenceNumber = status.llSequenceNumber;
    if (!SRSetRestorePointA(&request, &status))
        throw ESystemRestoreError("Error at end of operation: " + ErrorText(status.nStatus));
    return true;
}

bool TNVLXSystemRestore::ListRestorePoints(const TRestorePointProgress& progress, void* context) {
    points_.clear();
    std::vector<SystemRestoreInstance> instances;
    if (DWORD rc = QuerySystemRestoreInstances(instances); rc != ERROR_SUCCESS)
        throw ESystemRestoreError(ErrorText(rc));
    for (const auto& instance : instances) {
        TNVLXRestorePoint point;
        point.CreationTime = WmiDateTimeToLocal(instance.CreationTime);
        point.Description = instance.Description;
        point.SequenceNumber = instance.SequenceNumber;
        point.RestorePointType = instance.RestorePointType.value_or(-1);
        points_.push_back(std::move(point));
        if (progress)
            progress(Count(), context);
    }
    return !points_.empty();
}

bool TNVLXSystemRestore::RemoveRestorePoint(const TNVLXRestorePoint& point) {
    DWORD sequence = 0;
    const std::string& text = point.SequenceNumber;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), sequence);
    if (ec != std::errc() || end != text.data() + text.size() ||
        SRRemoveRestorePoint(sequence) != ERROR_SUCCESS)
        throw ESystemRestoreError("This restore point cannot be removed");
    return true;
}

bool TNVLXSystemRestore::Restore(const TNVLXRestorePoint& point) {
    DWORD sequence = 0;
    const std::string& text = point.SequenceNumber;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), sequence);
    if (ec != std::errc() || end != text.data() + text.size() ||
        SystemRestoreRestore(sequence) != ERROR_SUCCESS)
        throw ESystemRestoreError("System cannot be restored to this restore point");
    RestartWindows(EWX_REBOOT | EWX_FORCE);
    return true;
}

bool TNVLXSystemRestore::IsAdministrator() {
    return IsUserAnAdmin() != FALSE;
}

bool TNVLXSystemRestore::RestartWindows(unsigned flags) {
    // The machine has no process tokens: there is no shutdown privilege to enable first.
    return ExitWindowsEx(flags, 0) != FALSE;
}

common::LocalTime TNVLXSystemRestore::WmiDateTimeToLocal(std::string_view text) {
    if (text.size() < 25 || text[14] != '.' || (text[21] != '+' && text[21] != '-'))
        throw ESystemRestoreError("'" + std::string(text) + "' is not a valid date and time");
    const common::DateTimeParts parts{digits(text, 0, 4), digits(text, 4, 2),  digits(text, 6, 2),
                                      digits(text, 8, 2), digits(text, 10, 2), digits(text, 12, 2)};
    digits(text, 15, 6); // microseconds: checked, below the clock's resolution
    const int offset = digits(text, 22, 3) * (text[21] == '-' ? -1 : 1);
    // The stamp is local to its offset: take the offset away for UTC, then into the host's zone.
    const auto utc = common::MakeLocalTime(parts) - std::chrono::minutes(offset);
    const std::time_t seconds = utc.time_since_epoch().count();
    std::tm tm{};
    localtime_r(&seconds, &tm);
    return common::MakeLocalTime(
        {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec});
}

} // namespace lx::systemrestore
