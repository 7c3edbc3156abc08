/*
 * Reads a version resource block: a tree of nodes, each a 6-byte header (total length, value
 * length, type), a zero-terminated UTF-16 key, then a value and child nodes, with value and
 * children starting on 4-byte boundaries. nodeAt decodes one node and keeps all of its parts
 * inside the bound it is given. childNamed scans siblings for a key compared with ASCII case
 * folded, and queryVersionValue follows a backslash-separated path down from the root.
 * fixedFileInfo, versionTranslations and versionString are fixed queries built on it.
 */
#include "platform/pe/VersionBlock.h"

#include <cstdio>

namespace lx::platform::pe {

namespace {

constexpr std::size_t kHeaderSize = 6; // wLength, wValueLength, wType
// Nodes nest four deep in practice (root, StringFileInfo, table, string); a path deeper than
// this is no real query.
constexpr std::size_t kMaxPathDepth = 16;

std::uint16_t u16At(std::string_view b, std::size_t at) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(b[at]) |
                                      (static_cast<unsigned char>(b[at + 1]) << 8));
}

// Rounds up to a multiple of 4 counted from the block start: 13 gives 16, 16 stays 16.
std::size_t align4(std::size_t v) {
    return (v + 3) & ~std::size_t{3};
}

// Only a to z are folded, so non-ASCII letters must match exactly.
char16_t foldAscii(char16_t c) {
    return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - u'a' + u'A') : c;
}

// One node of the block, all parts inside [start, end).
struct Node {
    std::size_t start = 0;
    std::size_t end = 0;
    std::size_t keyStart = 0;
    std::size_t keyLength = 0; // units
    std::size_t valueStart = 0;
    // Bytes of value actually inside the node, which can be fewer than valueLength declares.
    std::size_t valueBytes = 0;
    // As declared: UTF-16 units for text values, bytes otherwise.
    std::uint16_t valueLength = 0;
    bool isText = false;
    std::size_t childrenStart = 0;
};

// The node at `start`, which must end by `limit`.
std::optional<Node> nodeAt(std::string_view b, std::size_t start, std::size_t limit) {
    // A length below the header or past limit rejects the node, so a child can never reach past
    // its parent.
    if (start + kHeaderSize > limit)
        return std::nullopt;
    const std::size_t length = u16At(b, start);
    if (length < kHeaderSize || length > limit - start)
        return std::nullopt;
    Node n;
    n.start = start;
    n.end = start + length;
    n.valueLength = u16At(b, start + 2);
    n.isText = u16At(b, start + 4) == 1;
    n.keyStart = start + kHeaderSize;
    std::size_t at = n.keyStart;
    while (at + 2 <= n.end && u16At(b, at) != 0)
        at += 2;
    if (at + 2 > n.end)
        return std::nullopt; // key without its terminating zero
    n.keyLength = (at - n.keyStart) / 2;
    // Example: a 60-byte node at 0 whose 15-unit key ends with its zero at 38 has its value at
    // align4(38) = 40; a 10-unit text value is 20 bytes, 40 to 60, so children start at 60, the
    // end, and there are none.
    n.valueStart = std::min(align4(at + 2), n.end);
    const std::size_t declared = n.isText ? std::size_t{n.valueLength} * 2 : n.valueLength;
    n.valueBytes = std::min(declared, n.end - n.valueStart);
    n.childrenStart = std::min(align4(n.valueStart + n.valueBytes), n.end);
    return n;
}

bool keyEquals(std::string_view b, const Node& n, std::u16string_view key) {
    if (n.keyLength != key.size())
        return false;
    for (std::size_t i = 0; i < key.size(); ++i)
        if (foldAscii(static_cast<char16_t>(u16At(b, n.keyStart + i * 2))) != foldAscii(key[i]))
            return false;
    return true;
}

std::optional<Node> childNamed(std::string_view b, const Node& parent, std::u16string_view key) {
    std::size_t at = parent.childrenStart;
    while (at < parent.end) {
        const auto child = nodeAt(b, at, parent.end);
        if (!child)
            return std::nullopt;
        if (keyEquals(b, *child, key))
            return child;
        at = align4(child->end); // a node is at least 6 bytes long: the walk always advances
    }
    return std::nullopt;
}

} // namespace

std::size_t versionBlockLength(std::string_view block) {
    const auto root = nodeAt(block, 0, block.size());
    return root ? root->end : 0;
}

std::optional<VersionValue> queryVersionValue(std::string_view block, std::u16string_view path) {
    auto node = nodeAt(block, 0, block.size());
    if (!node)
        return std::nullopt;
    std::size_t depth = 0;
    // Leading and repeated backslashes are skipped, so a path of only backslashes names the root
    // itself.
    while (!path.empty()) {
        const std::size_t skip = path.find_first_not_of(u'\\');
        if (skip == std::u16string_view::npos)
            break;
        path.remove_prefix(skip);
        const std::size_t cut = path.find(u'\\');
        const std::u16string_view key = path.substr(0, cut);
        path.remove_prefix(cut == std::u16string_view::npos ? path.size() : cut);
        if (++depth > kMaxPathDepth)
            return std::nullopt;
        node = childNamed(block, *node, key);
        if (!node)
            return std::nullopt;
    }
    VersionValue v;
    v.offset = node->valueStart;
    v.valueLength = node->valueLength;
    v.isText = node->isText;
    v.length = node->valueBytes;
    if (v.isText) {
        // A text value is cut at its first zero unit; a binary value keeps all of valueBytes.
        std::size_t units = 0;
        while ((units + 1) * 2 <= node->valueBytes && u16At(block, v.offset + units * 2) != 0)
            ++units;
        v.length = units * 2;
    }
    return v;
}

std::optional<FixedFileInfo> fixedFileInfo(std::string_view block) {
    const auto v = queryVersionValue(block, u"\\");
    // The root value must be exactly kFixedFileInfoSize bytes; 13 32-bit words are read from it,
    // each assembled from two 16-bit halves, low half first.
    if (!v || v->length != kFixedFileInfoSize)
        return std::nullopt;
    std::uint32_t words[13];
    for (std::size_t i = 0; i < 13; ++i)
        words[i] = static_cast<std::uint32_t>(u16At(block, v->offset + i * 4)) |
                   (static_cast<std::uint32_t>(u16At(block, v->offset + i * 4 + 2)) << 16);
    FixedFileInfo f;
    f.signature = words[0];
    f.structVersion = words[1];
    f.fileVersionMS = words[2];
    f.fileVersionLS = words[3];
    f.productVersionMS = words[4];
    f.productVersionLS = words[5];
    f.fileFlagsMask = words[6];
    f.fileFlags = words[7];
    f.fileOS = words[8];
    f.fileType = words[9];
    f.fileSubtype = words[10];
    f.fileDateMS = words[11];
    f.fileDateLS = words[12];
    return f;
}

std::vector<std::uint32_t> versionTranslations(std::string_view block) {
    std::vector<std::uint32_t> out;
    const auto v = queryVersionValue(block, u"\\VarFileInfo\\Translation");
    // A text Translation value is ignored; each whole 4-byte item becomes one word, and a trailing
    // partial item is dropped.
    if (!v || v->isText)
        return out;
    for (std::size_t at = 0; at + 4 <= v->length; at += 4)
        out.push_back(static_cast<std::uint32_t>(u16At(block, v->offset + at)) |
                      (static_cast<std::uint32_t>(u16At(block, v->offset + at + 2)) << 16));
    return out;
}

std::string translationText(std::uint32_t translation) {
    char text[16];
    // The low half is printed first as four lowercase hex digits: 0x04B00409 gives "040904b0".
    // Case does not matter, since keys are compared with case folded.
    std::snprintf(text, sizeof text, "%4.4x%4.4x", translation & 0xFFFFu, translation >> 16);
    return text;
}

std::optional<std::u16string> versionString(std::string_view block, std::uint32_t translation,
                                            std::u16string_view name) {
    std::u16string path = u"\\StringFileInfo\\";
    for (char c : translationText(translation))
        path += static_cast<char16_t>(c);
    path += u'\\';
    path += name;
    const auto v = queryVersionValue(block, path);
    if (!v)
        return std::nullopt;
    // length is already cut at the first zero unit, so the string holds no terminator.
    std::u16string out(v->length / 2, u'\0');
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = static_cast<char16_t>(u16At(block, v->offset + i * 2));
    return out;
}

} // namespace lx::platform::pe
