#pragma once
// Small text and system steps the section scanners of this folder share (in their own
// namespace: the file-path scanners have helpers of the same names).

#include <string>
#include <string_view>

namespace lx::common::other {

// Environment references expanded when the text has "%", then 8.3 names made long when the
// result has "~" (no cuts).
std::string ExpandForScan(std::string_view text);

// The Windows folder as GetWindowsDirectoryA gives it ("C:\windows"); empty when the call fails.
std::string WindowsFolder();

bool Contains(std::string_view text, std::string_view what);

// Value names the scanners never look at: "MRUList" in any letter case.
bool IsMruListName(std::string_view valueName);

} // namespace lx::common::other
