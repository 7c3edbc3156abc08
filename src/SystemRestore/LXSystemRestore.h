#pragma once
// The System Restore client: creates, lists, removes and restores the machine's restore points
// over its restore service (SrClientApi.h), and names their types and status codes. Failures
// are raised as ESystemRestoreError carrying the text the user sees.

#include "Common/SharedClock.h"
#include "platform/win32/WinTypes.h"

#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace lx::systemrestore {

class ESystemRestoreError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct TNVLXRestorePoint {
    std::string SequenceNumber; // decimal, as the service reports it
    common::LocalTime CreationTime{};
    int RestorePointType = -1; // -1 when the service reports none
    std::string Description;
};

// Called after each restore point found, with the number found so far.
using TRestorePointProgress = std::function<void(int found, void* context)>;

class TNVLXSystemRestore {
public:
    // Reads the Windows major version once (nothing to initialise for the service calls).
    TNVLXSystemRestore();

    int WindowsMajorVersion() const { return windowsMajor_; }

    // Begins and ends a restore point ("Manual" from Windows 6 on, "Checkpoint" before). A
    // description longer than 63 characters is cut to its first 63.
    bool CreateRestorePoint(const std::string& description);
    // Replaces the list with the machine's restore points; true when there is at least one.
    bool ListRestorePoints(const TRestorePointProgress& progress = {}, void* context = nullptr);
    int Count() const { return static_cast<int>(points_.size()); }
    const TNVLXRestorePoint& RestorePoint(int index) const { return points_.at(index); }
    bool RemoveRestorePoint(const TNVLXRestorePoint& point);
    // Schedules the return to the point and restarts the machine (reboot, forced).
    bool Restore(const TNVLXRestorePoint& point);

    static bool IsAdministrator();
    static bool RestartWindows(unsigned flags);
    static std::string TypeName(int type);
    static std::string ErrorText(DWORD code);
    // A WMI date-time ("yyyymmddhhnnss.uuuuuu+ooo", offset in minutes) as local time.
    static common::LocalTime WmiDateTimeToLocal(std::string_view text);

private:
    int windowsMajor_;
    std::vector<TNVLXRestorePoint> points_;
};

} // namespace lx::systemrestore
