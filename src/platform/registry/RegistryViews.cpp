#include "platform/registry/RegistryViews.h"

#include "platform/text/Encoding.h"

#include <array>

namespace lx::platform::views {

namespace {

using text::equalsNoCase;

// Keys below HKLM\Software that both views share (never redirected).
constexpr std::string_view kShared[] = {
    "Clients",
    "Policies",
    "RegisteredApplications",
    "Microsoft\\Cryptography\\Calais\\Current",
    "Microsoft\\Cryptography\\Calais\\Readers",
    "Microsoft\\Cryptography\\Services",
    "Microsoft\\CTF\\SystemShared",
    "Microsoft\\CTF\\TIP",
    "Microsoft\\DFS",
    "Microsoft\\Driver Signing",
    "Microsoft\\EnterpriseCertificates",
    "Microsoft\\EventSystem",
    "Microsoft\\MSMQ",
    "Microsoft\\Non-Driver Signing",
    "Microsoft\\Notepad\\DefaultFonts",
    "Microsoft\\OLE",
    "Microsoft\\RAS",
    "Microsoft\\RPC",
    "Microsoft\\Shared Tools\\MSInfo",
    "Microsoft\\SystemCertificates",
    "Microsoft\\TermServLicensing",
    "Microsoft\\Transaction Server",
    "Microsoft\\Windows\\CurrentVersion\\App Management",
    "Microsoft\\Windows\\CurrentVersion\\Control Panel\\Cursors\\Schemes",
    "Microsoft\\Windows\\CurrentVersion\\Explorer\\AutoplayHandlers",
    "Microsoft\\Windows\\CurrentVersion\\Explorer\\DriveIcons",
    "Microsoft\\Windows\\CurrentVersion\\Explorer\\KindMap",
    "Microsoft\\Windows\\CurrentVersion\\Group Policy",
    "Microsoft\\Windows\\CurrentVersion\\Policies",
    "Microsoft\\Windows\\CurrentVersion\\PreviewHandlers",
    "Microsoft\\Windows\\CurrentVersion\\Setup",
    "Microsoft\\Windows\\CurrentVersion\\Telephony\\Locations",
    "Microsoft\\Windows NT\\CurrentVersion\\Console",
    "Microsoft\\Windows NT\\CurrentVersion\\FontDpi",
    "Microsoft\\Windows NT\\CurrentVersion\\FontLink",
    "Microsoft\\Windows NT\\CurrentVersion\\FontMapper",
    "Microsoft\\Windows NT\\CurrentVersion\\Fonts",
    "Microsoft\\Windows NT\\CurrentVersion\\FontSubstitutes",
    "Microsoft\\Windows NT\\CurrentVersion\\Gre_Initialize",
    "Microsoft\\Windows NT\\CurrentVersion\\Image File Execution Options",
    "Microsoft\\Windows NT\\CurrentVersion\\LanguagePack",
    "Microsoft\\Windows NT\\CurrentVersion\\NetworkCards",
    "Microsoft\\Windows NT\\CurrentVersion\\Perflib",
    "Microsoft\\Windows NT\\CurrentVersion\\Ports",
    "Microsoft\\Windows NT\\CurrentVersion\\Print",
    "Microsoft\\Windows NT\\CurrentVersion\\ProfileList",
    "Microsoft\\Windows NT\\CurrentVersion\\Time Zones",
    // Classes is shared as a whole, apart from the redirected sub-keys handled separately.
    "Classes",
    "Wow6432Node",
};

// Sub-keys of a Classes key that the 32-bit view finds below Classes\Wow6432Node.
constexpr std::array<std::string_view, 5> kRedirectedClasses = {"CLSID", "DirectShow", "Interface",
                                                                "Media Type", "MediaFoundation"};

std::vector<std::string_view> split(std::string_view s) {
    std::vector<std::string_view> out;
    while (!s.empty()) {
        auto cut = s.find('\\');
        out.push_back(s.substr(0, cut));
        if (cut == std::string_view::npos)
            break;
        s.remove_prefix(cut + 1);
    }
    return out;
}

struct SharedEntry {
    std::vector<std::string_view> parts;
};

const std::vector<SharedEntry>& sharedEntries() {
    static const std::vector<SharedEntry> entries = [] {
        std::vector<SharedEntry> v;
        for (auto s : kShared)
            v.push_back({split(s)});
        return v;
    }();
    return entries;
}

// Compares the components of `p` from `from` on with `entry`.
bool startsWith(const Path& p, size_t from, const std::vector<std::string_view>& entry) {
    if (p.size() - from < entry.size())
        return false;
    for (size_t i = 0; i < entry.size(); ++i)
        if (!equalsNoCase(p[from + i], entry[i]))
            return false;
    return true;
}

// A proper prefix of the entry: the path has fewer components and they all match.
bool properPrefixOf(const Path& p, size_t from, const std::vector<std::string_view>& entry) {
    size_t n = p.size() - from;
    if (n >= entry.size())
        return false;
    for (size_t i = 0; i < n; ++i)
        if (!equalsNoCase(p[from + i], entry[i]))
            return false;
    return true;
}

bool isRedirectedClass(std::string_view name) {
    for (auto c : kRedirectedClasses)
        if (equalsNoCase(name, c))
            return true;
    return false;
}

// Where the part below a Classes key begins, or 0 when the path is not below one: HKLM's
// "Machine\Software\Classes" and a user's "User\<sid>\Software\Classes".
size_t classesStart(const Path& p) {
    if (p.size() >= 3 && equalsNoCase(p[0], "Machine") && equalsNoCase(p[1], "Software") &&
        equalsNoCase(p[2], "Classes"))
        return 3;
    if (p.size() >= 4 && equalsNoCase(p[0], "User") && equalsNoCase(p[2], "Software") &&
        equalsNoCase(p[3], "Classes"))
        return 4;
    return 0;
}

bool isMachineSoftware(const Path& p) {
    return p.size() >= 2 && equalsNoCase(p[0], "Machine") && equalsNoCase(p[1], "Software");
}

} // namespace

bool isClassesKey(const Path& logical) {
    size_t c = classesStart(logical);
    return c != 0 && c == logical.size();
}

bool inRedirectedArea(const Path& logical) {
    return isMachineSoftware(logical) || classesStart(logical) != 0;
}

Path redirect32(const Path& logical) {
    if (size_t c = classesStart(logical)) {
        if (logical.size() > c && isRedirectedClass(logical[c])) {
            Path out(logical.begin(), logical.begin() + static_cast<std::ptrdiff_t>(c));
            out.emplace_back(kWow6432Node);
            out.insert(out.end(), logical.begin() + static_cast<std::ptrdiff_t>(c), logical.end());
            return out;
        }
        return logical;
    }
    if (!isMachineSoftware(logical))
        return logical;
    for (const auto& e : sharedEntries())
        if (startsWith(logical, 2, e.parts))
            return logical;
    Path out{logical[0], logical[1], std::string(kWow6432Node)};
    out.insert(out.end(), logical.begin() + 2, logical.end());
    return out;
}

bool stableBelow(const Path& logical) {
    if (size_t c = classesStart(logical))
        return logical.size() > c; // the first component below Classes decides
    if (logical.empty())
        return false;
    if (equalsNoCase(logical[0], "User")) {
        // The root of the users, a user's key and its Software key lie above a Classes key.
        if (logical.size() <= 2)
            return false;
        return !(logical.size() == 3 && equalsNoCase(logical[2], "Software"));
    }
    if (!equalsNoCase(logical[0], "Machine"))
        return true;
    if (logical.size() == 1)
        return false; // HKLM: Software lies below
    if (!equalsNoCase(logical[1], "Software"))
        return true;
    if (logical.size() == 2)
        return false;
    for (const auto& e : sharedEntries())
        if (startsWith(logical, 2, e.parts))
            return true;
    for (const auto& e : sharedEntries())
        if (properPrefixOf(logical, 2, e.parts))
            return false;
    return true;
}

} // namespace lx::platform::views
