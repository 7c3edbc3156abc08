#pragma once
// Constants of the backup archive (".bcr"): all integers 32-bit signed little-endian, texts
// ANSI bytes preceded by their length.
//
//   archive: title length, title, total size, file count, entries..., 0
//   entry:   name length (never 0), name, DOS date, segments
//   segment: "EC2\0", chunks..., 0
//   chunk:   L > 0: a zlib stream of L bytes holding one block; L < 0: |L| raw bytes
// A split archive goes on in "<name>.002", ... after the record "NEXT:DISK002" that stands in
// the entry list; the cut entry continues there with a new segment.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace lx::backup {

inline constexpr std::size_t kArchiveBlockSize = 16384;
// A segment ends once the archive file is this close to MaxSize.
inline constexpr std::int64_t kSplitMargin = 16484;
inline constexpr std::string_view kSegmentSignature{"EC2\0", 4};
inline constexpr std::string_view kNextDiskPrefix = "NEXT:DISK";
inline constexpr std::string_view kFileListEntry = "FILE:LIST";
inline constexpr std::string_view kStreamArchiveName = ":STREAM";
// No stored name is longer than Windows' longest path.
inline constexpr std::int32_t kMaxEntryNameLength = 32767;

// Error codes of TNVLXBackupFile.
inline constexpr int kErrorReadFile = 1;
inline constexpr int kErrorOverwrite = 2;
inline constexpr int kErrorReadArchive = 3;
inline constexpr int kErrorWriteArchive = 4;
inline constexpr int kErrorArchiveType = 5;
inline constexpr int kErrorCompression = 6;
inline constexpr int kErrorFileIdTemp = 7;

// "Cannot read file" ... for codes 1 to 7; empty otherwise.
std::string_view BackupErrorText(int code);

} // namespace lx::backup
