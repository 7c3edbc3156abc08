#include "platform/demo/DemoBuilder.h"

#include "platform/registry/RegistryViews.h"
#include "platform/text/Encoding.h"

#include <array>
#include <tuple>

namespace lx::platform::demo {

namespace {

// Every key of the demo carries this write time (2024-03-01 12:00:00 UTC), so that the same
// options always give the same files.
constexpr std::int64_t kKeyTime = 1709294400;

std::string stringBytes(std::string_view textUtf8) {
    std::u16string w = text::utf8ToUtf16(textUtf8);
    w.push_back(u'\0');
    return text::utf16ToBytes(w);
}

std::string littleEndian(std::uint64_t v, int bytes) {
    std::string out;
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
    return out;
}

void stampAndCount(RegKey& key, std::size_t& keys, std::size_t& values) {
    key.lastWrite = fileTimeFromUnix(kKeyTime);
    ++keys;
    values += key.values().size();
    for (const auto& k : key.subKeys())
        stampAndCount(*k, keys, values);
}

std::string upper(std::string_view s) {
    return text::asciiUpper(s);
}

} // namespace

bool PlantedProblem::operator<(const PlantedProblem& o) const {
    return std::tie(section, keyPath, valueName, view) <
           std::tie(o.section, o.keyPath, o.valueName, o.view);
}

DemoBuilder::DemoBuilder(const DemoOptions& options)
    : options_(options), win64_(options.arch != "win32") {
    content_.win64 = win64_;
    content_.userName = kDemoUser;
    content_.machine = std::make_shared<RegKey>("Machine");
    content_.user = std::make_shared<RegKey>(kUserSid);
    content_.userDefault = std::make_shared<RegKey>(".Default");
}

RegKey& DemoBuilder::sub(RegKey& key, std::string_view path) {
    RegKey* k = &key;
    while (!path.empty()) {
        size_t cut = path.find('\\');
        std::string_view part = path.substr(0, cut);
        if (!part.empty())
            k = &k->addSubKey(part);
        path = cut == std::string_view::npos ? std::string_view{} : path.substr(cut + 1);
    }
    return *k;
}

RegKey& DemoBuilder::hklm(std::string_view path) {
    return sub(*content_.machine, path);
}

RegKey& DemoBuilder::software(Bits bits, std::string_view path) {
    std::string full = path.empty() ? std::string("Software") : "Software\\" + std::string(path);
    if (bits != Bits::Wow || !win64_)
        return hklm(full);
    // Where the 32-bit view keeps it: the registry's own redirection rules.
    views::Path logical{"Machine"};
    for (std::string_view rest = full; !rest.empty();) {
        size_t cut = rest.find('\\');
        if (cut != 0)
            logical.emplace_back(rest.substr(0, cut));
        rest = cut == std::string_view::npos ? std::string_view{} : rest.substr(cut + 1);
    }
    RegKey* key = content_.machine.get();
    views::Path native = views::redirect32(logical);
    for (size_t i = 1; i < native.size(); ++i)
        key = &key->addSubKey(native[i]);
    return *key;
}

RegKey& DemoBuilder::classes(Bits bits, std::string_view path) {
    return software(bits, path.empty() ? std::string("Classes") : "Classes\\" + std::string(path));
}

RegKey& DemoBuilder::hkcu(std::string_view path) {
    return sub(*content_.user, path);
}

RegKey& DemoBuilder::hkuDefault(std::string_view path) {
    return sub(*content_.userDefault, path);
}

void DemoBuilder::sz(RegKey& key, std::string_view name, std::string_view textUtf8) {
    key.setValue(name, REG_SZ, stringBytes(textUtf8));
}

void DemoBuilder::expandSz(RegKey& key, std::string_view name, std::string_view textUtf8) {
    key.setValue(name, REG_EXPAND_SZ, stringBytes(textUtf8));
}

void DemoBuilder::multiSz(RegKey& key, std::string_view name,
                          const std::vector<std::string>& texts) {
    std::u16string w;
    for (const std::string& t : texts) {
        w += text::utf8ToUtf16(t);
        w.push_back(u'\0');
    }
    w.push_back(u'\0');
    key.setValue(name, REG_MULTI_SZ, text::utf16ToBytes(w));
}

void DemoBuilder::dword(RegKey& key, std::string_view name, std::uint32_t value) {
    key.setValue(name, REG_DWORD, littleEndian(value, 4));
}

void DemoBuilder::qword(RegKey& key, std::string_view name, std::uint64_t value) {
    key.setValue(name, REG_QWORD, littleEndian(value, 8));
}

void DemoBuilder::binary(RegKey& key, std::string_view name, std::string_view bytes) {
    key.setValue(name, REG_BINARY, std::string(bytes));
}

void DemoBuilder::dir(std::string_view winPath) {
    std::string path(winPath);
    while (path.size() > 3 && path.back() == '\\')
        path.pop_back();
    if (path.size() <= 3) // "C:\" itself
        return;
    std::string key = upper(path);
    if (content_.disk.count(key))
        return;
    dir(path.substr(0, path.rfind('\\') + 1));
    content_.disk.emplace(key, std::make_pair(path, DiskEntry{true, {}}));
}

void DemoBuilder::file(std::string_view winPath, std::string content) {
    std::string path(winPath);
    dir(path.substr(0, path.rfind('\\') + 1));
    content_.disk[upper(path)] = std::make_pair(path, DiskEntry{false, std::move(content)});
}

void DemoBuilder::program(std::string_view winPath) {
    std::string path(winPath);
    std::string name = path.substr(path.rfind('\\') + 1);
    file(path, "MZ demo program file " + name + "\r\n");
    const std::string sys = "C:\\windows\\system32\\";
    if (win64_ && upper(path).rfind(upper(sys), 0) == 0)
        file("C:\\windows\\syswow64\\" + path.substr(sys.size()),
             "MZ demo program file " + name + "\r\n");
}

void DemoBuilder::ref(std::string_view winPath) {
    referenced_.insert(std::string(winPath));
}

void DemoBuilder::gone(std::string_view winPath) {
    missing_.insert(std::string(winPath));
}

namespace {

// The views a problem of a key is listed in: a key both views share is one key, listed once
// under the default view.
void addViews(std::set<PlantedProblem>& to, bool win64, int section, const std::string& keyPath,
              const std::string& valueName, Views views) {
    if (!win64 || views != Views::Native)
        to.insert({section, keyPath, valueName, 32});
    if (win64 && views == Views::Native)
        to.insert({section, keyPath, valueName, 64});
}

} // namespace

void DemoBuilder::expect(int section, std::string keyPath, std::string valueName, Views views) {
    addViews(planted_, win64_, section, keyPath, valueName, views);
}

void DemoBuilder::trap(int section, std::string keyPath, std::string valueName, Views views) {
    addViews(traps_, win64_, section, keyPath, valueName, views);
}

void DemoBuilder::wineFont(std::string name) {
    content_.wineFonts[name] = "demo font file served by Wine\r\n";
}

std::string DemoBuilder::programFiles(Bits bits) const {
    return bits == Bits::Wow && win64_ ? "C:\\Program Files (x86)" : "C:\\Program Files";
}

std::string DemoBuilder::programFilesX86() const {
    return programFiles(Bits::Wow);
}

std::string DemoBuilder::profile() const {
    return std::string("C:\\users\\") + kDemoUser;
}

void DemoBuilder::installOnlyWhatIsNamed() {
    if (!win64_)
        return;
    // The 32-bit Program Files folder holds the files 32-bit entries name, not a copy of every
    // 64-bit program: a 64-bit entry must find its program in the native folder.
    const std::string x86 = upper(programFilesX86()) + "\\";
    std::set<std::string> named;
    for (const std::string& r : referenced_)
        named.insert(upper(r));
    for (auto it = content_.disk.begin(); it != content_.disk.end();) {
        const bool inX86 = it->first.rfind(x86, 0) == 0;
        const bool keep = !inX86 || it->second.second.directory || named.count(it->first) ||
                          it->first.find("\\NORDAVIN\\") != std::string::npos;
        it = keep ? std::next(it) : content_.disk.erase(it);
    }
}

DemoContent DemoBuilder::finish() {
    std::size_t keys = 0, values = 0;
    for (RegKey* root : {content_.machine.get(), content_.user.get(), content_.userDefault.get()})
        stampAndCount(*root, keys, values);
    content_.planted.assign(planted_.begin(), planted_.end());
    content_.traps.assign(traps_.begin(), traps_.end());
    installOnlyWhatIsNamed();
    content_.referenced.assign(referenced_.begin(), referenced_.end());
    content_.missing.assign(missing_.begin(), missing_.end());
    content_.keyCount = keys;
    content_.valueCount = values;
    return std::move(content_);
}

} // namespace lx::platform::demo
