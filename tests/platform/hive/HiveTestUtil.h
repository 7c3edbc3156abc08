#pragma once
// Small helpers shared by the hive format tests.

#include "platform/hive/HiveText.h"
#include "platform/text/Encoding.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <string_view>
#include <unistd.h>

namespace lx::platform::testing {

// UTF-16LE bytes of a string with its terminating NUL, as a REG_SZ holds it.
inline std::string sz(std::u16string_view s) {
    return text::utf16ToBytes(s) + std::string(2, '\0');
}

inline std::string bytes(std::initializer_list<int> b) {
    std::string s;
    for (int v : b)
        s.push_back(static_cast<char>(v));
    return s;
}

// Walks a backslash-separated path below `root`; nullptr when a key is missing.
inline RegKey* findPath(RegKey& root, std::string_view path) {
    RegKey* k = &root;
    while (k && !path.empty()) {
        size_t cut = path.find('\\');
        k = k->findSubKey(path.substr(0, cut));
        path = cut == std::string_view::npos ? std::string_view{} : path.substr(cut + 1);
    }
    return k;
}

inline std::string readFile(const std::filesystem::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

inline void writeFile(const std::filesystem::path& p, std::string_view s) {
    std::ofstream f(p, std::ios::binary | std::ios::trunc);
    f.write(s.data(), static_cast<std::streamsize>(s.size()));
}

inline constexpr std::string_view kHeader =
    "WINE REGISTRY Version 2\n;; All keys relative to REGISTRY\\\\Machine\n\n#arch=win64\n";

// A fresh temporary folder, removed at the end of the test.
class TempDir {
public:
    TempDir() {
        auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        path_ = std::filesystem::temp_directory_path() /
                ("lumivex-hive-" + std::string(info->test_suite_name()) + "-" + info->name() + "-" +
                 std::to_string(::getpid()));
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~TempDir() { std::filesystem::remove_all(path_); }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

} // namespace lx::platform::testing
