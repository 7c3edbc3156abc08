/*
 * Gives each regedit test a fresh machine in its own temp folder, opened before the test body runs
 * and deleted afterwards. Static helpers create keys and read and write values through the Win32
 * ANSI registry calls, converting key paths and string data between UTF-8 and ANSI.
 * ScriptedPrompts stands in for the editor's dialogs: tests queue answers in confirmAnswers and
 * names, then read back what was asked, shown and offered. MachineTest builds a 64-bit machine by
 * default and Win32MachineTest a 32-bit one. The helpers default to the 64-bit registry view, and
 * Open(true) reopens the same folder read-only.
 */
#pragma once
// A machine made in a temp folder for the editor's tests, with helpers that write and read its
// registry through the Win32 calls, and prompts the tests answer.

#include "platform/machine/Machine.h"
#include "platform/text/Encoding.h"
#include "platform/win32/RegistryApi.h"
#include "regedit/EditorPrompts.h"

#include <deque>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace lx::regedit::test {

// Answers for the user and keeps what was asked and said.
class ScriptedPrompts final : public EditorPrompts {
public:
    // One record per prompt, with caption and text as passed. kind is as given, or Warning for
    // confirmations.
    struct Shown {
        QString caption;
        QString text;
        PromptKind kind;
    };

    // Records the question as a Warning, then pops the next queued answer. With nothing queued the
    // answer is no.
    bool confirm(QWidget*, const QString& caption, const QString& text) override {
        asked.push_back({caption, text, PromptKind::Warning});
        if (confirmAnswers.empty())
            return false;
        const bool yes = confirmAnswers.front();
        confirmAnswers.pop_front();
        return yes;
    }
    void message(QWidget*, const QString& caption, const QString& text, PromptKind kind) override {
        shown.push_back({caption, text, kind});
    }
    // Records the caption and the proposed initial name, then pops the next queued name. An empty
    // queue returns nothing, and so does a queued nullopt.
    std::optional<QString> askName(QWidget*, const QString& caption, const QString&,
                                   const QString& initial, bool) override {
        nameCaptions.push_back(caption);
        nameInitials.push_back(initial);
        if (names.empty())
            return std::nullopt;
        auto n = names.front();
        names.pop_front();
        return n;
    }

    std::deque<bool> confirmAnswers;
    std::deque<std::optional<QString>> names;
    std::vector<Shown> asked;
    std::vector<Shown> shown;
    std::vector<QString> nameCaptions;
    std::vector<QString> nameInitials;
};

class MachineTest : public ::testing::Test {
protected:
    explicit MachineTest(platform::MachineArch arch = platform::MachineArch::Win64) {
        // One generator is shared by every fixture and seeded once from random_device. Each test's
        // folder is named by a fresh random 64-bit number.
        static std::mt19937_64 rng(std::random_device{}());
        dir_ =
            std::filesystem::temp_directory_path() / ("lumivex-regedit-" + std::to_string(rng()));
        std::string error;
        // A failed create is only recorded, and construction goes on. Open's assertion then
        // reports that the open failed as well.
        if (!platform::Machine::create(dir_, arch, error))
            ADD_FAILURE() << error;
        Open();
        // What every Windows installation has.
        MakeKey(HKEY_LOCAL_MACHINE, "Software\\Wow6432Node");
        MakeKey(HKEY_CURRENT_USER, "Software");
    }
    // The machine is released before its folder is removed. The error_code overload makes a failed
    // removal quiet instead of throwing.
    ~MachineTest() override {
        machine_.reset();
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }

    // Releases any open machine first, so the folder is not held by two machines at once.
    void Open(bool readOnly = false) {
        machine_.reset();
        platform::MachineOptions options;
        options.readOnly = readOnly;
        std::string error;
        machine_ = platform::Machine::open(dir_, options, error);
        ASSERT_TRUE(machine_) << error;
    }

    // Creates each missing key along path with full access in the given view and closes it at
    // once. It returns the Win32 status, which is ERROR_SUCCESS also when the key already existed.
    static LONG MakeKey(HKEY root, const std::string& path, REGSAM view = KEY_WOW64_64KEY) {
        HKEY key = nullptr;
        LONG rc = RegCreateKeyExA(root, text::utf8ToAnsi(path).c_str(), 0, nullptr, 0,
                                  KEY_ALL_ACCESS | view, nullptr, &key, nullptr);
        if (rc == ERROR_SUCCESS)
            RegCloseKey(key);
        return rc;
    }
    // Creates the key when it is missing, then writes data byte for byte. The caller supplies any
    // terminating NUL and any little-endian layout.
    static void SetValue(HKEY root, const std::string& path, const std::string& name, DWORD type,
                         const std::string& data, REGSAM view = KEY_WOW64_64KEY) {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExA(root, text::utf8ToAnsi(path).c_str(), 0, nullptr, 0,
                                  KEY_ALL_ACCESS | view, nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        EXPECT_EQ(RegSetValueExA(key, name.c_str(), 0, type,
                                 reinterpret_cast<const BYTE*>(data.data()),
                                 static_cast<DWORD>(data.size())),
                  ERROR_SUCCESS);
        RegCloseKey(key);
    }
    static void SetString(HKEY root, const std::string& path, const std::string& name,
                          const std::string& text, REGSAM view = KEY_WOW64_64KEY) {
        // Converts to ANSI, then appends the one NUL that ends a REG_SZ, so "here" is stored as
        // five bytes.
        SetValue(root, path, name, REG_SZ, text::utf8ToAnsi(text) + std::string(1, '\0'), view);
    }
    static bool KeyExists(HKEY root, const std::string& path, REGSAM view = KEY_WOW64_64KEY) {
        HKEY key = nullptr;
        if (RegOpenKeyExA(root, text::utf8ToAnsi(path).c_str(), 0, KEY_READ | view, &key) !=
            ERROR_SUCCESS)
            return false;
        RegCloseKey(key);
        return true;
    }
    // Type and data as the ANSI calls give them; nothing when absent.
    static std::optional<std::pair<DWORD, std::string>> Value(HKEY root, const std::string& path,
                                                              const std::string& name,
                                                              REGSAM view = KEY_WOW64_64KEY) {
        HKEY key = nullptr;
        if (RegOpenKeyExA(root, text::utf8ToAnsi(path).c_str(), 0, KEY_READ | view, &key) !=
            ERROR_SUCCESS)
            return std::nullopt;
        DWORD type = 0;
        DWORD size = 0;
        std::optional<std::pair<DWORD, std::string>> out;
        // The first query passes no buffer, to learn the type and size. The second fills a buffer
        // of that size, and the string is trimmed to the size the second call reports.
        if (RegQueryValueExA(key, name.c_str(), nullptr, &type, nullptr, &size) == ERROR_SUCCESS) {
            std::string data(size, '\0');
            RegQueryValueExA(key, name.c_str(), nullptr, &type,
                             reinterpret_cast<LPBYTE>(data.data()), &size);
            data.resize(size);
            out.emplace(type, data);
        }
        RegCloseKey(key);
        return out;
    }
    static std::optional<std::string> StringValue(HKEY root, const std::string& path,
                                                  const std::string& name) {
        auto v = Value(root, path, name);
        if (!v)
            return std::nullopt;
        // Cuts at the first NUL, or keeps everything when there is none because substr with npos
        // takes the rest. It then converts ANSI back to UTF-8.
        const auto nul = v->second.find('\0');
        return text::ansiToUtf8(v->second.substr(0, nul));
    }

    // The key under HKEY_CURRENT_USER whose LastKey string the editor reads when it opens and
    // writes when the selection changes.
    static constexpr const char* kRegeditKey =
        "Software\\Microsoft\\Windows\\CurrentVersion\\Applets\\Regedit";
    static void SetLastKey(const std::string& text) {
        SetString(HKEY_CURRENT_USER, kRegeditKey, "LastKey", text);
    }
    static std::optional<std::string> LastKey() {
        return StringValue(HKEY_CURRENT_USER, kRegeditKey, "LastKey");
    }

    // Unique to each test, and removed whole by the destructor.
    std::filesystem::path dir_;
    // Null between a reset and the next Open, which replaces it.
    std::unique_ptr<platform::Machine> machine_;
};

class Win32MachineTest : public MachineTest {
protected:
    // Only the architecture differs; the folder handling and the helpers are the same.
    Win32MachineTest() : MachineTest(platform::MachineArch::Win32) {}
};

} // namespace lx::regedit::test
