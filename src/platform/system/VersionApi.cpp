// The version-information calls over the PE files of the machine's drives.
//
// Buffer handed to the caller:
//   [version block, padded to 4] ["LXV1"] [ANSI text area: 3/2 of the block's length + 4]
// A text value at block offset p (n UTF-16 units) is converted to the ANSI area at p * 3 / 2,
// where its at most 3n bytes and zero never reach the next value's place, so texts handed out
// earlier stay valid after later queries.

#include "platform/win32/VersionApi.h"

#include "platform/files/FileSystem.h"
#include "platform/pe/PeFile.h"
#include "platform/pe/VersionBlock.h"
#include "platform/system/Win32Text.h"
#include "platform/text/Encoding.h"
#include "platform/win32/KernelApi.h"

#include <cstring>

using lx::platform::FileSystem;
namespace pe = lx::platform::pe;

namespace {

constexpr char kMark[4] = {'L', 'X', 'V', '1'};
constexpr std::uint32_t kMaxBlock = 0xFFFF; // wLength is 16 bits

std::size_t align4(std::size_t v) {
    return (v + 3) & ~std::size_t{3};
}

std::size_t bufferSize(std::size_t blockLength) {
    return align4(blockLength) + sizeof kMark + blockLength * 3 / 2 + 4;
}

// The version block of the file, or nothing with `error`.
std::optional<std::string> versionBlockOf(LPCSTR path, DWORD& error) {
    auto fs = FileSystem::current();
    if (!fs || !path || !*path) {
        error = ERROR_PATH_NOT_FOUND;
        return std::nullopt;
    }
    auto where = fs->resolve(lx::platform::fromAnsi(path), error);
    if (!where || !where->exists) {
        if (where)
            error = ERROR_FILE_NOT_FOUND;
        return std::nullopt;
    }
    if (where->isDirectory) {
        error = ERROR_ACCESS_DENIED;
        return std::nullopt;
    }
    auto bytes = std::make_shared<pe::HostFileBytes>(where->hostPath);
    if (!bytes->isOpen()) {
        error = ERROR_ACCESS_DENIED;
        return std::nullopt;
    }
    const auto image = pe::PeFile::open(bytes);
    if (!image) {
        error = ERROR_BAD_FORMAT;
        return std::nullopt;
    }
    // The loader looks for VS_VERSION_INFO (id 1) and takes any other name when there is none.
    auto entry = image->find(pe::kRtVersion, pe::ResourceName::fromId(1));
    if (!entry) {
        const auto all = image->resources(pe::kRtVersion, true);
        if (!all.empty())
            entry = all.front();
    }
    if (!entry) {
        error = ERROR_RESOURCE_TYPE_NOT_FOUND;
        return std::nullopt;
    }
    auto data = image->data(*entry, kMaxBlock + 1);
    const std::size_t length = data ? pe::versionBlockLength(*data) : 0;
    if (length == 0 || !pe::fixedFileInfo(data->substr(0, length))) {
        error = ERROR_RESOURCE_DATA_NOT_FOUND;
        return std::nullopt;
    }
    data->resize(length);
    return data;
}

BOOL fail(DWORD error) {
    SetLastError(error);
    return FALSE;
}

} // namespace

DWORD GetFileVersionInfoSizeA(LPCSTR lptstrFilename, LPDWORD lpdwHandle) {
    if (lpdwHandle)
        *lpdwHandle = 0;
    DWORD error = 0;
    const auto block = versionBlockOf(lptstrFilename, error);
    if (!block) {
        SetLastError(error);
        return 0;
    }
    SetLastError(0);
    return static_cast<DWORD>(bufferSize(block->size()));
}

BOOL GetFileVersionInfoA(LPCSTR lptstrFilename, DWORD /*dwHandle*/, DWORD dwLen, LPVOID lpData) {
    if (!lpData)
        return fail(ERROR_INVALID_PARAMETER);
    DWORD error = 0;
    const auto block = versionBlockOf(lptstrFilename, error);
    if (!block)
        return fail(error);
    const std::size_t need = bufferSize(block->size());
    if (dwLen < need)
        return fail(ERROR_INSUFFICIENT_BUFFER);
    auto* out = static_cast<char*>(lpData);
    std::memset(out, 0, need);
    std::memcpy(out, block->data(), block->size());
    std::memcpy(out + align4(block->size()), kMark, sizeof kMark);
    SetLastError(0);
    return TRUE;
}

BOOL VerQueryValueA(LPCVOID pBlock, LPCSTR lpSubBlock, LPVOID* lplpBuffer, PUINT puLen) {
    if (!pBlock || !lpSubBlock || !lplpBuffer)
        return fail(ERROR_INVALID_PARAMETER);
    const auto* base = static_cast<const unsigned char*>(pBlock);
    const std::size_t length = std::size_t{base[0]} | (std::size_t{base[1]} << 8);
    if (length == 0 || std::memcmp(base + align4(length), kMark, sizeof kMark) != 0)
        return fail(ERROR_INVALID_PARAMETER); // not a buffer from GetFileVersionInfoA
    const std::string_view block(static_cast<const char*>(pBlock), length);
    const auto value =
        pe::queryVersionValue(block, lx::text::utf8ToUtf16(lx::platform::fromAnsi(lpSubBlock)));
    if (!value)
        return fail(ERROR_RESOURCE_TYPE_NOT_FOUND);
    auto* writable = const_cast<unsigned char*>(base);
    if (!value->isText) {
        *lplpBuffer = writable + value->offset;
        if (puLen)
            *puLen = static_cast<UINT>(value->length);
        return TRUE;
    }
    std::u16string text(value->length / 2, u'\0');
    for (std::size_t i = 0; i < text.size(); ++i)
        text[i] = static_cast<char16_t>(base[value->offset + i * 2] |
                                        (base[value->offset + i * 2 + 1] << 8));
    const std::string ansi = lx::text::utf16ToAnsi(text);
    char* area = reinterpret_cast<char*>(writable) + align4(length) + sizeof kMark;
    char* place = area + value->offset * 3 / 2;
    std::memcpy(place, ansi.data(), ansi.size());
    place[ansi.size()] = '\0';
    *lplpBuffer = place;
    if (puLen)
        *puLen = static_cast<UINT>(ansi.size() + 1);
    return TRUE;
}
