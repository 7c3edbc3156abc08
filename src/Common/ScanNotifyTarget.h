#pragma once
// What a scanner can tell the page shown. Every operation does nothing here; a page overrides
// those it shows. All of them are called on the user-interface thread.

#include <string>

namespace lx::common {

class ScanNotifyTarget {
public:
    virtual ~ScanNotifyTarget() = default;
    // Registry entries scanned so far.
    virtual void ShowScannedCount(int count) {}
    // A walk begins; every page ignores it.
    virtual void WalkStarted(int) {}
    // False spares the walks a wait on the user-interface thread per key for WalkStarted.
    // Asked once, when the target is set.
    virtual bool WantsWalkStarted() const { return true; }
    // The full key path the scanner is at.
    virtual void ShowCurrentPath(const std::string& path) {}
    // Progress within the current section, 0 to 100.
    virtual void ShowSectionProgress(int percent) {}
    // A problem (or, for the tools, a result) was appended.
    virtual void ItemFound() {}
    // A scanner begins a section.
    virtual void SectionStarted() {}
    // A scanner thread ended (the scan-finished message); delivered queued.
    virtual void ScanFinished() {}
};

} // namespace lx::common
