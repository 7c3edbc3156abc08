#pragma once
// A BHO's module file as the browser of its view reaches it.

#include <string>

namespace lx::bho {

// The file a module path names: variables expanded and one pair of enclosing quotes removed; a
// bare file name is looked for in the system folder and then the Windows folder (as the loader
// would), and stays bare when found in neither.
std::string ModuleFileOf(const std::string& modulePath);

// The part after the last backslash (or the whole text).
std::string FileNameOf(const std::string& path);

// An existing file, not a folder.
bool IsExistingFile(const std::string& path);

// For an entry of the 64-bit view, file-system redirection is off on this thread while the
// object lives, so that "System32" is the real system folder; otherwise nothing changes.
class EntryFileView {
public:
    explicit EntryFileView(bool wow64);
    ~EntryFileView();
    EntryFileView(const EntryFileView&) = delete;
    EntryFileView& operator=(const EntryFileView&) = delete;

private:
    void* old_ = nullptr;
    bool active_ = false;
};

} // namespace lx::bho
