#include "backup/BackupFile.h"

#include "Common/PromptService.h"
#include "backup/ArchiveBlockCodec.h"
#include "backup/ArchiveIo.h"
#include "backup/BackupFileList.h"
#include "backup/DosFileDate.h"
#include "backup/TempFileGuard.h"
#include "backup/WinFileStream.h"
#include "backup/WinPathText.h"
#include "platform/win32/SystemApi.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <optional>

namespace lx::backup {

namespace {

struct Item {
    std::string path;
    bool isFileList = false;
};

std::string diskExtension(int disk) {
    char ext[16];
    std::snprintf(ext, sizeof ext, ".%03d", disk);
    return ext;
}

std::optional<std::uint64_t> fileSize(const std::string& path) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data) ||
        (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        return std::nullopt;
    return std::uint64_t(data.nFileSizeHigh) << 32 | data.nFileSizeLow;
}

// The file-identification text in a new temporary file ("FID..." in the temporary folder).
bool writeFileIdList(const std::vector<Item>& items, TempFileGuard& temp, std::int64_t& length) {
    std::string text;
    for (const Item& item : items) {
        const auto size = fileSize(item.path);
        text += item.path + "\t" + std::to_string(FileAge(item.path)) + "=" +
                std::to_string(size.value_or(0)) + "\r\n";
    }
    char folder[MAX_PATH + 1] = {};
    char name[MAX_PATH + 16] = {};
    const DWORD n = GetTempPathA(sizeof folder, folder);
    if (n == 0 || n > sizeof folder || GetTempFileNameA(folder, "FID", 0, name) == 0)
        return false;
    temp.reset(name);
    WinFileStream out(name, WinFileStream::Mode::Create);
    if (!out.IsOpen() || !out.Write(text))
        return false;
    length = static_cast<std::int64_t>(text.size());
    return true;
}

} // namespace

struct TNVLXBackupFile::WriteState {
    explicit WriteState(int level) : deflater(level) {}
    std::string archiveName;
    std::unique_ptr<WinFileStream> file;
    Stream* archive = nullptr;
    bool split = false;
    int disk = 1;
    BlockDeflater deflater;
    std::string block, packed;
};

TNVLXBackupFile::TNVLXBackupFile() = default;
TNVLXBackupFile::~TNVLXBackupFile() = default;

void TNVLXBackupFile::SetBackupMode(TBackupMode mode) {
    backupMode_ = mode;
    if (mode == TBackupMode::bmIncremental)
        setArchiveFlag_ = true;
}

int TNVLXBackupFile::zlibLevel() const {
    switch (level_) {
    case TCompressionLevel::clNone:
        return 0;
    case TCompressionLevel::clDefault:
        return -1;
    case TCompressionLevel::clMax:
        return 9;
    case TCompressionLevel::clFastest:
        break;
    }
    return 1;
}

void TNVLXBackupFile::fail(int code) {
    if (error_ == 0)
        error_ = code;
    continue_ = false;
}

void TNVLXBackupFile::progress() {
    std::int64_t percent = 100;
    if (total_ > 0)
        percent = std::clamp<std::int64_t>(processed_ * 100 / total_, 0, 100);
    if (!OnProgress)
        return;
    bool cont = true;
    OnProgress(*this, currentFile_, static_cast<TPercentage>(percent), cont);
    if (!cont)
        continue_ = false;
}

void TNVLXBackupFile::reportError() {
    if (error_ == 0)
        return;
    const std::string text(BackupErrorText(error_));
    if (OnError)
        OnError(*this, error_, text);
    else
        common::ShowMessageBox(text, "", common::PromptIcon::Error, common::PromptButtons::Ok);
}

bool TNVLXBackupFile::askForDisk(int disk) {
    bool cont = true;
    if (OnNeedDisk) {
        OnNeedDisk(*this, static_cast<WORD>(disk), cont);
        return cont;
    }
    char text[96];
    std::snprintf(text, sizeof text, "Please insert disk %d and click OK to continue.", disk);
    common::MessageRequest request;
    request.Text = text;
    request.Icon = common::PromptIcon::Information;
    request.Buttons = common::PromptButtons::OkCancel;
    request.NeedsHand = true;
    return common::Prompts()->ShowMessage(request) == common::PromptButton::Ok;
}

bool TNVLXBackupFile::Backup(const std::vector<std::string>& files,
                             const std::string& archiveName) {
    error_ = 0;
    continue_ = true;
    currentFile_.clear();
    total_ = processed_ = 0;
    filesDone_ = 0;
    if (OnProgress) {
        bool cont = true;
        OnProgress(*this, currentFile_, 0, cont);
        continue_ = cont;
    }

    const bool toMemory = archiveName == kStreamArchiveName;
    std::vector<Item> items;
    for (std::string& path : ExpandBackupFileList(files, toMemory ? std::string() : archiveName,
                                                  backupMode_ == TBackupMode::bmIncremental)) {
        if (const auto size = fileSize(path)) {
            total_ += static_cast<std::int64_t>(*size);
            items.push_back({std::move(path), false});
        }
    }
    const auto fileCount =
        static_cast<std::int32_t>(std::min<std::size_t>(items.size(), INT32_MAX));

    TempFileGuard fileIds;
    if (saveFileId_ && continue_) {
        std::int64_t length = 0;
        if (writeFileIdList(items, fileIds, length)) {
            items.insert(items.begin(), Item{fileIds.path(), true});
            total_ += length;
        } else {
            fail(kErrorFileIdTemp);
        }
    }

    bool complete = false;
    WriteState w(zlibLevel());
    w.archiveName = archiveName;
    if (continue_) {
        if (toMemory) {
            memory_.SetSize(0);
            memory_.Seek(0);
            w.archive = &memory_;
        } else {
            w.file = std::make_unique<WinFileStream>(archiveName, WinFileStream::Mode::Create);
            w.archive = w.file.get();
            w.split = maxSize_ > 0;
        }
        const auto total = static_cast<std::int32_t>(std::min<std::int64_t>(total_, INT32_MAX));
        if ((w.file && !w.file->IsOpen()) || !WriteText(*w.archive, title_) ||
            !WriteInt32(*w.archive, total) || !WriteInt32(*w.archive, fileCount))
            fail(kErrorWriteArchive);
        for (const Item& item : items) {
            if (!continue_)
                break;
            writeFileEntry(w, item.path, item.isFileList);
        }
        if (continue_) {
            if (WriteInt32(*w.archive, 0))
                complete = true;
            else
                fail(kErrorWriteArchive);
        }
    }
    w.file.reset();

    if (OnProgress) {
        bool ignored = true;
        OnProgress(*this, currentFile_, 100, ignored);
    }
    reportError();
    return complete && error_ == 0;
}

bool TNVLXBackupFile::writeFileEntry(WriteState& w, const std::string& source, bool isFileList) {
    currentFile_ = source;
    struct ClearArchiveFlag {
        const std::string& path;
        bool active;
        ~ClearArchiveFlag() {
            if (!active)
                return;
            const DWORD attributes = GetFileAttributesA(path.c_str());
            if (attributes != INVALID_FILE_ATTRIBUTES)
                SetFileAttributesA(path.c_str(), attributes & ~FILE_ATTRIBUTE_ARCHIVE);
        }
    } clearFlag{source, setArchiveFlag_ && !isFileList};

    if (!WriteText(*w.archive, isFileList ? kFileListEntry : std::string_view(source))) {
        fail(kErrorWriteArchive);
        return false;
    }
    WinFileStream in(source, WinFileStream::Mode::Read);
    if (!in.IsOpen()) {
        fail(kErrorReadFile);
        return false;
    }
    if (!WriteInt32(*w.archive, FileGetDate(in.Handle()))) {
        fail(kErrorWriteArchive);
        return false;
    }
    if (!writeSegments(w, in))
        return false;
    ++filesDone_;
    return true;
}

bool TNVLXBackupFile::writeSegments(WriteState& w, Stream& in) {
    std::int64_t remaining = in.Size();
    for (;;) {
        if (!w.archive->Write(kSegmentSignature)) {
            fail(kErrorWriteArchive);
            return false;
        }
        // Every segment takes at least one block, so a small MaxSize still gets through.
        bool first = true;
        while (remaining > 0 && continue_) {
            if (w.split && !first && w.archive->Position() >= maxSize_ - kSplitMargin)
                break;
            first = false;
            const auto want = static_cast<std::size_t>(
                std::min<std::int64_t>(remaining, std::int64_t(kArchiveBlockSize)));
            w.block.resize(want);
            const std::size_t got = in.Read(w.block.data(), want);
            if (got < want && in.Position() < in.Size()) {
                fail(kErrorReadFile);
                break;
            }
            w.block.resize(got);
            // A file that shrank since it was listed ends here.
            remaining = got < want ? 0 : remaining - std::int64_t(got);
            if (got == 0)
                break;
            bool written = true;
            switch (w.deflater.Compress(w.block, w.packed)) {
            case BlockDeflater::Result::Compressed:
                written = WriteInt32(*w.archive, static_cast<std::int32_t>(w.packed.size())) &&
                          w.archive->Write(w.packed);
                break;
            case BlockDeflater::Result::DoesNotFit:
                written = WriteInt32(*w.archive, -static_cast<std::int32_t>(got)) &&
                          w.archive->Write(w.block);
                break;
            case BlockDeflater::Result::Failed:
                fail(kErrorCompression);
                break;
            }
            if (!written)
                fail(kErrorWriteArchive);
            processed_ += static_cast<std::int64_t>(got);
            progress();
        }
        if (!WriteInt32(*w.archive, 0)) {
            fail(kErrorWriteArchive);
            return false;
        }
        if (remaining <= 0 || !continue_)
            return continue_;
        if (!nextDisk(w))
            return false;
    }
}

bool TNVLXBackupFile::nextDisk(WriteState& w) {
    ++w.disk;
    if (w.disk > 999) {
        fail(kErrorWriteArchive);
        return false;
    }
    char record[32];
    std::snprintf(record, sizeof record, "%s%03d", std::string(kNextDiskPrefix).c_str(), w.disk);
    if (!WriteText(*w.archive, record)) {
        fail(kErrorWriteArchive);
        return false;
    }
    w.file.reset();
    w.archive = nullptr;
    if (!askForDisk(w.disk)) {
        continue_ = false;
        return false;
    }
    w.file = std::make_unique<WinFileStream>(ChangeFileExt(w.archiveName, diskExtension(w.disk)),
                                             WinFileStream::Mode::Create);
    w.archive = w.file.get();
    if (!w.file->IsOpen()) {
        fail(kErrorWriteArchive);
        return false;
    }
    return true;
}

} // namespace lx::backup
