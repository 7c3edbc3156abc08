#include "scan/ScanLog.h"

#include "backup/WinFileStream.h"
#include "platform/win32/FileApi.h"

namespace lx::scan {

void ScanLog::Append(std::string_view line) const {
    if (path_.empty())
        return;
    using backup::WinFileStream;
    const bool exists = PathFileExistsA(path_.c_str()) != FALSE;
    WinFileStream file(path_,
                       exists ? WinFileStream::Mode::ReadWrite : WinFileStream::Mode::Create);
    if (!file.IsOpen() || !file.Seek(file.Size()))
        return;
    std::string text(line);
    text += "\r\n";
    file.Write(text.data(), text.size());
}

} // namespace lx::scan
