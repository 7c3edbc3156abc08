#include "SystemRestore/PendingHiveReplacements.h"

#include <fstream>
#include <sstream>
#include <system_error>

namespace lx::systemrestore {

namespace fs = std::filesystem;

namespace {

// The registry's pending list and its field escapes (platform/registry/RegistryHives.cpp).
constexpr const char* kPendingFileName = "pending-hive-replacements";

std::string encodeField(const std::string& s) {
    std::string out;
    for (char c : s) {
        if (c == '%')
            out += "%25";
        else if (c == '\n')
            out += "%0A";
        else if (c == '\r')
            out += "%0D";
        else
            out += c;
    }
    return out;
}

bool sameEntry(const platform::PendingReplacement& a, const platform::PendingReplacement& b) {
    return a.keyPath == b.keyPath && a.newFile == b.newFile && a.oldFile == b.oldFile;
}

} // namespace

LONG addPendingHiveReplacements(platform::Registry& registry,
                                const std::vector<platform::PendingReplacement>& entries) {
    const fs::path folder = registry.options().stateFolder;
    if (folder.empty())
        return ERROR_NOT_SUPPORTED;
    const fs::path file = folder / kPendingFileName;
    const std::size_t before = registry.pendingReplacements().size();

    std::string text;
    {
        std::ifstream in(file, std::ios::binary);
        std::ostringstream all;
        all << in.rdbuf();
        text = all.str();
    }
    if (!text.empty() && text.back() != '\n')
        text += '\n';
    for (const auto& e : entries) {
        text += "key=" + encodeField(e.keyPath) + "\n";
        text += "new=" + encodeField(e.newFile.string()) + "\n";
        text += "old=" + encodeField(e.oldFile.string()) + "\n";
    }
    std::error_code ec;
    fs::create_directories(folder, ec);
    fs::path temp = file;
    temp += ".new";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out << text;
        out.flush();
        if (!out)
            return ERROR_ACCESS_DENIED;
    }
    fs::rename(temp, file, ec);
    if (ec)
        return ERROR_ACCESS_DENIED;

    const auto after = registry.pendingReplacements();
    if (after.size() != before + entries.size())
        return ERROR_BADDB;
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (!sameEntry(after[before + i], entries[i]))
            return ERROR_BADDB;
    return ERROR_SUCCESS;
}

} // namespace lx::systemrestore
