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

// The shared keys as a tree of names, so that a path is matched against all of them in one
// pass down its components.
struct SharedNode {
    std::string_view name;
    bool shared = false; // a shared key ends here
    std::vector<SharedNode> children;

    const SharedNode* child(std::string_view n) const {
        for (const SharedNode& c : children)
            if (equalsNoCase(c.name, n))
                return &c;
        return nullptr;
    }
};

const SharedNode& sharedTree() {
    static const SharedNode root = [] {
        SharedNode r;
        for (auto s : kShared) {
            SharedNode* node = &r;
            for (std::string_view part : split(s)) {
                SharedNode* next = const_cast<SharedNode*>(node->child(part));
                if (!next) {
                    node->children.push_back(SharedNode{part, false, {}});
                    next = &node->children.back();
                }
                node = next;
            }
            node->shared = true;
        }
        return r;
    }();
    return root;
}

enum class SharedMatch {
    None,   // neither at or below a shared key nor above one
    Shared, // at or below a shared key
    Above,  // above a shared key (and not below another)
};

// How the components of `p` from `from` on (the path below HKLM\Software) meet the shared keys.
SharedMatch matchShared(Parts p, size_t from) {
    const SharedNode* node = &sharedTree();
    for (size_t i = from; i < p.size(); ++i) {
        node = node->child(p[i]);
        if (!node)
            return SharedMatch::None;
        if (node->shared)
            return SharedMatch::Shared;
    }
    return node->children.empty() ? SharedMatch::None : SharedMatch::Above;
}

// Where the part below a Classes key begins, or 0 when the path is not below one: HKLM's
// "Machine\Software\Classes" and a user's "User\<sid>\Software\Classes".
size_t classesStart(Parts p) {
    if (p.size() >= 3 && equalsNoCase(p[0], "Machine") && equalsNoCase(p[1], "Software") &&
        equalsNoCase(p[2], "Classes"))
        return 3;
    if (p.size() >= 4 && equalsNoCase(p[0], "User") && equalsNoCase(p[2], "Software") &&
        equalsNoCase(p[3], "Classes"))
        return 4;
    return 0;
}

bool isMachineSoftware(Parts p) {
    return p.size() >= 2 && equalsNoCase(p[0], "Machine") && equalsNoCase(p[1], "Software");
}

} // namespace

void splitJoined(std::string_view joined, PartList& out) {
    out.clear();
    while (!joined.empty()) {
        const auto cut = joined.find('\\');
        out.push_back(joined.substr(0, cut));
        if (cut == std::string_view::npos)
            break;
        joined.remove_prefix(cut + 1);
    }
}

void joinInto(std::string& out, std::string_view base, Parts parts) {
    std::size_t size = base.size();
    for (std::string_view p : parts)
        size += p.size() + 1;
    out.clear();
    out.reserve(size);
    out += base;
    for (std::string_view p : parts) {
        if (!out.empty())
            out += '\\';
        out += p;
    }
}

bool isRedirectedClass(std::string_view name) {
    for (auto c : kRedirectedClasses)
        if (equalsNoCase(name, c))
            return true;
    return false;
}

bool isClassesKey(Parts logical) {
    size_t c = classesStart(logical);
    return c != 0 && c == logical.size();
}

bool inRedirectedArea(Parts logical) {
    return isMachineSoftware(logical) || classesStart(logical) != 0;
}

void redirect32(Parts logical, PartList& out) {
    out.clear();
    if (size_t c = classesStart(logical)) {
        if (logical.size() > c && isRedirectedClass(logical[c])) {
            out.append(logical.first(c));
            out.push_back(kWow6432Node);
            out.append(logical.subspan(c));
            return;
        }
        out.append(logical);
        return;
    }
    if (isMachineSoftware(logical)) {
        if (matchShared(logical, 2) != SharedMatch::Shared) {
            out.append(logical.first(2));
            out.push_back(kWow6432Node);
            out.append(logical.subspan(2));
            return;
        }
    }
    out.append(logical);
}

Path redirect32(const Path& logical) {
    PartList in, out;
    for (const auto& p : logical)
        in.push_back(p);
    redirect32(in, out);
    return Path(out.parts().begin(), out.parts().end());
}

bool stableBelow(Parts logical) {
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
    return matchShared(logical, 2) != SharedMatch::Above;
}

} // namespace lx::platform::views
