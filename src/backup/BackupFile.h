#pragma once
// TNVLXBackupFile: the backup archive (".bcr") of configuration files. Backup stores files
// given by specifications, streaming each in blocks of 16384 bytes through zlib; Restore writes
// the entries back. One operation at a time, on the calling thread.
//
// Restore refuses what a damaged or hostile archive could do: an entry whose stored name is not
// an absolute drive path or holds a ".." component is never written, a chunk longer than 16384
// bytes or running past the archive's end stops the restore with "Cannot read archive", and an
// entry's data is written to a temporary file that replaces the destination only once the whole
// segment was read, so a bad entry leaves the file it would have replaced as it was.

#include "backup/ArchiveFormat.h"
#include "backup/Stream.h"
#include "platform/win32/WinTypes.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace lx::backup {

enum class TBackupMode { bmAll, bmIncremental };
enum class TCompressionLevel { clFastest, clNone, clDefault, clMax };
enum class TRestoreMode { rmAll, rmNoOverwrite, rmNewer, rmExisting, rmExistingNewer };
using TPercentage = int; // 0 to 100

// Raised to the caller by Restore: "Cannot read archive" (header) and "Invalid archive type"
// (segment signature).
class EBackupFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class TNVLXBackupFile {
public:
    using TProgressEvent = std::function<void(TNVLXBackupFile& Sender, const std::string& Filename,
                                              TPercentage Percent, bool& Continue)>;
    using TNeedDiskEvent =
        std::function<void(TNVLXBackupFile& Sender, WORD DiskID, bool& Continue)>;
    using TRestoreFileEvent = std::function<void(
        TNVLXBackupFile& Sender, const std::string& Filename, int FA, bool& DoRestore)>;
    using TFileRestoredEvent =
        std::function<void(TNVLXBackupFile& Sender, const std::string& Filename, Stream& Stream)>;
    using TBackupErrorEvent =
        std::function<void(TNVLXBackupFile& Sender, int Error, const std::string& ErrString)>;

    TNVLXBackupFile();
    ~TNVLXBackupFile();
    TNVLXBackupFile(const TNVLXBackupFile&) = delete;
    TNVLXBackupFile& operator=(const TNVLXBackupFile&) = delete;

    // ---- properties ----
    std::string Version() const { return "5.00"; }
    const std::string& BackupTitle() const { return title_; }
    void SetBackupTitle(std::string title) { title_ = std::move(title); }
    TBackupMode BackupMode() const { return backupMode_; }
    // bmIncremental also sets SetArchiveFlag.
    void SetBackupMode(TBackupMode mode);
    TCompressionLevel CompressionLevel() const { return level_; }
    void SetCompressionLevel(TCompressionLevel level) { level_ = level; }
    TRestoreMode RestoreMode() const { return restoreMode_; }
    void SetRestoreMode(TRestoreMode mode) { restoreMode_ = mode; }
    // Size limit of one archive file in bytes; 0 for none. Not used for ":STREAM".
    std::int64_t MaxSize() const { return maxSize_; }
    void SetMaxSize(std::int64_t size) { maxSize_ = size; }
    bool SetArchiveFlag() const { return setArchiveFlag_; }
    void SetSetArchiveFlag(bool on) { setArchiveFlag_ = on; }
    bool RestoreFullPath() const { return restoreFullPath_; }
    void SetRestoreFullPath(bool on) { restoreFullPath_ = on; }
    bool SaveFileID() const { return saveFileId_; }
    void SetSaveFileID(bool on) { saveFileId_ = on; }

    // ---- events ----
    TProgressEvent OnProgress;
    TNeedDiskEvent OnNeedDisk;
    TRestoreFileEvent OnRestoreFile;
    TFileRestoredEvent OnFileRestored;
    TBackupErrorEvent OnError;

    // ---- operations ----
    // True when the archive was written completely.
    bool Backup(const std::vector<std::string>& files, const std::string& archiveName);
    // True when every entry was handled without error. An empty destination writes each entry
    // back to its stored path. An entry to restore whose folder cannot be made is not restored
    // and makes the result false (NotRestored names it). Throws EBackupFileError for a header or
    // signature it cannot read.
    bool Restore(const std::string& archiveName, const std::string& destinationFolder = {});

    // The archive named ":STREAM".
    MemoryStream& ArchiveStream() { return memory_; }

    // State of the last operation.
    int ErrorCode() const { return error_; }
    std::int64_t TotalSize() const { return total_; }
    std::int64_t ProcessedBytes() const { return processed_; }
    int FilesDone() const { return filesDone_; }
    const std::string& CurrentFile() const { return currentFile_; }
    // Destinations of the last Restore that were to be written and could not be (the refused
    // ones among them).
    const std::vector<std::string>& NotRestored() const { return notRestored_; }
    // Entries of the last restore that lead outside the machine's folder: not written, and
    // the restore counts as failed.
    const std::vector<std::string>& RefusedFiles() const { return refused_; }

private:
    struct WriteState;
    struct ReadState;

    void fail(int code);
    void progress();
    void reportError();
    bool askForDisk(int disk);
    int zlibLevel() const;

    // Backup
    bool writeFileEntry(WriteState& w, const std::string& source, bool isFileList);
    bool writeSegments(WriteState& w, Stream& file);
    bool nextDisk(WriteState& w);
    // Restore
    bool restoreEntries(ReadState& r);
    bool restoreEntry(ReadState& r, const std::string& name, std::int32_t date);
    bool continueOnNextDisk(ReadState& r, const std::string& record);
    bool readSegment(ReadState& r, Stream* out);
    std::string destinationFor(const std::string& stored, const std::string& folder) const;
    bool shouldRestore(const std::string& destination, std::int32_t storedDate) const;

    std::string title_;
    TBackupMode backupMode_ = TBackupMode::bmAll;
    TCompressionLevel level_ = TCompressionLevel::clFastest;
    TRestoreMode restoreMode_ = TRestoreMode::rmAll;
    std::int64_t maxSize_ = 0;
    bool setArchiveFlag_ = false;
    bool restoreFullPath_ = false;
    bool saveFileId_ = false;

    MemoryStream memory_;

    int error_ = 0;
    std::vector<std::string> refused_;
    bool continue_ = true;
    std::int64_t total_ = 0;
    std::int64_t processed_ = 0;
    int filesDone_ = 0;
    std::string currentFile_;
    std::vector<std::string> notRestored_;
};

} // namespace lx::backup
