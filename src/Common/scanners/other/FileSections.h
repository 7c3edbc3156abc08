#pragma once
// Configuration Files: the entry lines of config.sys, autoexec.bat, win.ini and system.ini whose
// path after "=" is gone. Reads files, not the registry: no counting pass, no progress.

#include "Common/RegistryCommon.h"

#include <mutex>
#include <string>
#include <vector>

namespace lx::common {

// One problem line of a configuration file.
struct FileSectionErr {
    std::string FileName;  // the file's full path
    std::string EntryName; // letters before "="
    std::string Path;      // what follows "="
    int LineIndex = 0;     // from 0
};

class TNVLXFileSections final : public TNVLXRegistryCommon {
public:
    using TNVLXRegistryCommon::TNVLXRegistryCommon;

    // The files examined, in order, on this machine.
    static std::vector<std::string> ConfigFiles();

    // The findings so far (read them after the scanner ended).
    std::vector<FileSectionErr> Findings() const;

protected:
    void ScanRoots(bool CountOnly) override;

private:
    void scanFile(const std::string& file);

    mutable std::mutex findingsMutex_;
    std::vector<FileSectionErr> findings_;
};

} // namespace lx::common
