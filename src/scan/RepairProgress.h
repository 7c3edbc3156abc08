#pragma once
// What the repair tells the fix dialog. Every call arrives on the user-interface thread (through
// the repair's dispatcher); the worker waits for each.

#include <string>
#include <vector>

namespace lx::scan {

inline constexpr const char* kFixDoneText =
    "Selected error(s) fixed successfully. It is highly recommended that you restart your "
    "windows now, Click Yes to restart your windows";

// What a repair did with the selected problems.
struct TRepairTally {
    int Fixed = 0;        // what the problem names is gone
    int Failed = 0;       // the registry refused the deletion: it is still there
    int Kept = 0;         // not deleted: the backup could not hold what it would delete
    bool Stopped = false; // an error ended the repair before every selected problem was tried
    bool AllFixed() const { return Failed == 0 && Kept == 0 && !Stopped; }
};

// The fix dialog's end text: kFixDoneText when every selected problem was fixed, else how many
// were fixed, could not be deleted and were kept, whether an error stopped the repair, and the
// same advice to restart.
std::string RepairEndText(const TRepairTally& tally);

class TRepairProgress {
public:
    virtual ~TRepairProgress() = default;
    // Begin step: show the dialog with both bars at 0; the overall maximum is the number of
    // ticked rows of the section list.
    virtual void BeginRepair(int overallMax) = 0;
    // "Fixing error for section "<fix name>"".
    virtual void SetTitle(const std::string& title) = 0;
    // A section starts: its position in the fix section list and its number of problems.
    virtual void SetOverall(int position, int sectionMax) = 0;
    // A problem of the section: its index in the problem list.
    virtual void SetSectionPosition(int problemIndex) = 0;
    // Finish step: the problem list has been freed; the dialog shows its end state.
    virtual void EndRepair(const TRepairTally& tally) = 0;
};

// A percentage for a bar: position of max, clamped to 0..100 (0 when max is not positive).
int ProgressPercent(long long position, long long max);

} // namespace lx::scan
