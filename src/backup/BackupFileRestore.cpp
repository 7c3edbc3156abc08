// TNVLXBackupFile::Restore: reading the archive back, entry by entry.

#include "Common/PromptService.h"
#include "backup/ArchiveBlockCodec.h"
#include "backup/ArchiveIo.h"
#include "backup/BackupFile.h"
#include "backup/DosFileDate.h"
#include "backup/MachineBounds.h"
#include "backup/TempFileGuard.h"
#include "backup/WinFileStream.h"
#include "backup/WinPathText.h"
#include "platform/win32/FileApi.h"

#include <cstring>

namespace lx::backup {

namespace {

bool isFile(const std::string& path) {
    const DWORD a = GetFileAttributesA(path.c_str());
    return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

bool isFolder(const std::string& path) {
    const DWORD a = GetFileAttributesA(path.c_str());
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

// Creates every missing folder of the path, one level at a time.
void forceDirectories(const std::string& folder) {
    for (std::size_t cut = folder.find_first_of("\\/", 3); cut != std::string::npos;
         cut = folder.find_first_of("\\/", cut + 1)) {
        const std::string level = folder.substr(0, cut);
        if (!isFolder(level))
            CreateDirectoryA(level.c_str(), nullptr);
    }
    if (!folder.empty() && folder.back() != '\\' && folder.back() != '/' && !isFolder(folder))
        CreateDirectoryA(folder.c_str(), nullptr);
}

bool isDiskNumber(std::string_view digits) {
    return digits.size() == 3 && digits.find_first_not_of("0123456789") == std::string_view::npos;
}

[[noreturn]] void cannotReadArchive() {
    throw EBackupFileError("Cannot read archive");
}

} // namespace

struct TNVLXBackupFile::ReadState {
    std::string archiveName;
    std::string folder;
    std::unique_ptr<WinFileStream> file;
    Stream* archive = nullptr;
    BlockInflater inflater;
    std::string chunk, block;
    // The entry a next-disk record continues.
    bool entryRestored = false;
    std::string entryDestination;
    std::int32_t entryDate = 0;
};

bool TNVLXBackupFile::Restore(const std::string& archiveName,
                              const std::string& destinationFolder) {
    error_ = 0;
    continue_ = true;
    total_ = processed_ = 0;
    filesDone_ = 0;
    currentFile_.clear();
    notRestored_.clear();
    refused_.clear();

    ReadState r;
    r.archiveName = archiveName;
    r.folder = destinationFolder;
    if (!r.folder.empty() && r.folder.back() != '\\')
        r.folder += '\\';
    if (archiveName == kStreamArchiveName) {
        memory_.Seek(0);
        r.archive = &memory_;
    } else {
        if (!isFile(archiveName))
            return false;
        r.file = std::make_unique<WinFileStream>(archiveName, WinFileStream::Mode::Read);
        if (!r.file->IsOpen())
            cannotReadArchive();
        r.archive = r.file.get();
    }

    std::int32_t titleLength = 0, total = 0, count = 0;
    if (!ReadInt32(*r.archive, titleLength) || titleLength < 0 ||
        titleLength > Remaining(*r.archive))
        cannotReadArchive();
    std::string title(static_cast<std::size_t>(titleLength), '\0');
    if (!r.archive->ReadExact(title.data(), title.size()) || !ReadInt32(*r.archive, total) ||
        !ReadInt32(*r.archive, count))
        cannotReadArchive();
    total_ = std::max(total, 0);

    restoreEntries(r);
    r.file.reset();

    if (OnProgress) {
        bool ignored = true;
        OnProgress(*this, currentFile_, 100, ignored);
    }
    reportError();
    return error_ == 0 && continue_ && notRestored_.empty();
}

bool TNVLXBackupFile::restoreEntries(ReadState& r) {
    while (continue_) {
        std::int32_t length = 0;
        if (!ReadInt32(*r.archive, length)) {
            fail(kErrorReadArchive);
            return false;
        }
        if (length == 0)
            return true;
        if (length < 0 || length > kMaxEntryNameLength || length > Remaining(*r.archive)) {
            fail(kErrorReadArchive);
            return false;
        }
        std::string name(static_cast<std::size_t>(length), '\0');
        if (!r.archive->ReadExact(name.data(), name.size())) {
            fail(kErrorReadArchive);
            return false;
        }
        if (name.size() == kNextDiskPrefix.size() + 3 && name.starts_with(kNextDiskPrefix)) {
            if (!continueOnNextDisk(r, name))
                return false;
            continue;
        }
        std::int32_t date = 0;
        if (!ReadInt32(*r.archive, date)) {
            fail(kErrorReadArchive);
            return false;
        }
        if (!restoreEntry(r, name, date))
            return false;
    }
    return false;
}

std::string TNVLXBackupFile::destinationFor(const std::string& stored,
                                            const std::string& folder) const {
    if (folder.empty())
        return stored;
    if (restoreFullPath_)
        return folder + stored.substr(3);
    return folder + ExtractFileName(stored);
}

bool TNVLXBackupFile::shouldRestore(const std::string& destination, std::int32_t storedDate) const {
    const bool exists = isFile(destination);
    const auto older = [&] { return DosDateOlder(FileAge(destination), storedDate); };
    switch (restoreMode_) {
    case TRestoreMode::rmAll:
        return true;
    case TRestoreMode::rmNoOverwrite:
        return !exists;
    case TRestoreMode::rmNewer:
        return !exists || older();
    case TRestoreMode::rmExisting:
        return exists;
    case TRestoreMode::rmExistingNewer:
        return exists && older();
    }
    return false;
}

bool TNVLXBackupFile::restoreEntry(ReadState& r, const std::string& name, std::int32_t date) {
    r.entryRestored = false;
    r.entryDestination.clear();
    r.entryDate = date;
    if (name == kFileListEntry)
        return readSegment(r, nullptr);
    // Only an absolute drive path without ".." may be written, whatever the destination.
    if (!IsSafeAbsoluteDrivePath(name)) {
        fail(kErrorReadArchive);
        return false;
    }
    const std::string destination = destinationFor(name, r.folder);
    currentFile_ = destination;
    if (!IsInsideMachine(destination)) {
        refused_.push_back(destination);
        notRestored_.push_back(destination);
        return readSegment(r, nullptr);
    }
    bool doRestore = shouldRestore(destination, date);
    if (OnRestoreFile)
        OnRestoreFile(*this, destination, date, doRestore);
    const std::string folder = ExtractFilePath(destination);
    if (doRestore) {
        forceDirectories(folder);
        if (!isFolder(folder)) {
            notRestored_.push_back(destination);
            doRestore = false;
        }
    }
    if (!doRestore)
        return readSegment(r, nullptr);

    // The data goes to a file beside the destination that replaces it once it is complete.
    char temp[MAX_PATH * 4] = {};
    if (GetTempFileNameA(folder.c_str(), "LXR", 0, temp) == 0) {
        fail(kErrorReadFile);
        return false;
    }
    TempFileGuard guard(temp);
    {
        WinFileStream out(temp, WinFileStream::Mode::Create);
        if (!out.IsOpen()) {
            fail(kErrorReadFile);
            return false;
        }
        if (!readSegment(r, &out))
            return false;
        ++filesDone_;
        if (OnFileRestored)
            OnFileRestored(*this, destination, out);
        FileSetDate(out.Handle(), date);
    }
    if (!MoveFileExA(temp, destination.c_str(), MOVEFILE_REPLACE_EXISTING)) {
        fail(kErrorReadFile);
        return false;
    }
    guard.release();
    r.entryRestored = true;
    r.entryDestination = destination;
    return true;
}

bool TNVLXBackupFile::continueOnNextDisk(ReadState& r, const std::string& record) {
    const std::string digits = record.substr(kNextDiskPrefix.size());
    if (!isDiskNumber(digits) || !r.file) {
        fail(kErrorReadArchive);
        return false;
    }
    r.file.reset();
    r.archive = nullptr;
    const std::string next = ChangeFileExt(r.archiveName, "." + digits);
    do {
        if (!askForDisk(std::stoi(digits))) {
            continue_ = false;
            if (!isFile(next))
                common::ShowMessageBox("The archive's next part " + next + " is missing.", "",
                                       common::PromptIcon::Error);
            return false;
        }
    } while (!isFile(next));
    r.file = std::make_unique<WinFileStream>(next, WinFileStream::Mode::Read);
    if (!r.file->IsOpen()) {
        fail(kErrorReadArchive);
        return false;
    }
    r.archive = r.file.get();
    if (!r.entryRestored)
        return readSegment(r, nullptr);
    WinFileStream out(r.entryDestination, WinFileStream::Mode::ReadWrite);
    if (!out.IsOpen() || !out.Seek(out.Size())) {
        fail(kErrorReadFile);
        return false;
    }
    if (!readSegment(r, &out))
        return false;
    // Appending moved the file's date; it gets the stored one again.
    FileSetDate(out.Handle(), r.entryDate);
    return true;
}

bool TNVLXBackupFile::readSegment(ReadState& r, Stream* out) {
    Stream& in = *r.archive;
    char signature[4];
    if (!in.ReadExact(signature, sizeof signature)) {
        fail(kErrorReadArchive);
        return false;
    }
    if (std::memcmp(signature, kSegmentSignature.data(), sizeof signature) != 0)
        throw EBackupFileError("Invalid archive type");
    for (;;) {
        std::int32_t length = 0;
        if (!ReadInt32(in, length)) {
            fail(kErrorReadArchive);
            return false;
        }
        if (length == 0)
            return true;
        const std::int64_t size = length < 0 ? -std::int64_t(length) : std::int64_t(length);
        if (size > std::int64_t(kArchiveBlockSize) || size > Remaining(in)) {
            fail(kErrorReadArchive);
            return false;
        }
        if (!out) {
            if (!in.Seek(in.Position() + size)) {
                fail(kErrorReadArchive);
                return false;
            }
            continue;
        }
        r.chunk.resize(static_cast<std::size_t>(size));
        if (!in.ReadExact(r.chunk.data(), r.chunk.size())) {
            fail(kErrorReadArchive);
            return false;
        }
        const std::string* data = &r.chunk;
        if (length > 0) {
            if (!r.inflater.Inflate(r.chunk, r.block)) {
                fail(kErrorCompression);
                return false;
            }
            data = &r.block;
        }
        if (!out->Write(*data)) {
            fail(kErrorReadFile);
            return false;
        }
        processed_ += static_cast<std::int64_t>(data->size());
        progress();
        if (!continue_)
            return false;
    }
}

} // namespace lx::backup
