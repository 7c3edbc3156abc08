#pragma once
// The notifications through which scanners report to the page shown (the notification target).
// Each runs the target's operation on the user-interface thread through the dispatcher, the
// scanner waiting until it returns; each does nothing while no target is set. The scan-finished
// notice is posted instead and reaches the target only if it is still the one shown.

#include "Common/NotifyDispatcher.h"
#include "Common/ScanNotifyTarget.h"

#include <memory>
#include <string>

namespace lx::common {

// The page shown, or null. Set on the user-interface thread; the target must stay alive until it
// is replaced.
void SetNotifyTarget(ScanNotifyTarget* target);
ScanNotifyTarget* NotifyTarget();

// Null installs a DirectDispatcher (the initial one).
void SetNotifyDispatcher(std::shared_ptr<NotifyDispatcher> dispatcher);
std::shared_ptr<NotifyDispatcher> CurrentNotifyDispatcher();

// Makes a target the page shown for its own lifetime, then puts the previous one back.
class ScopedNotifyTarget {
public:
    explicit ScopedNotifyTarget(ScanNotifyTarget& target) : previous_(NotifyTarget()) {
        SetNotifyTarget(&target);
    }
    ~ScopedNotifyTarget() { SetNotifyTarget(previous_); }
    ScopedNotifyTarget(const ScopedNotifyTarget&) = delete;
    ScopedNotifyTarget& operator=(const ScopedNotifyTarget&) = delete;

private:
    ScanNotifyTarget* previous_;
};

// SectionStarted, then the user-interface thread handles its pending messages.
void NotifySectionStarted();
void NotifyScannedCount(int count);
void NotifyCurrentPath(const std::string& path);
void NotifySectionProgress(int percent);
void NotifyItemFound();
void NotifyWalkStarted(int value);
// Posts ScanFinished to the target shown now; returns without waiting.
void NotifyScanFinished();

} // namespace lx::common
