#pragma once
// A registry made in the test and installed as the current one, with short helpers over the
// Win32 calls.

#include "platform/registry/Registry.h"
#include "platform/text/Encoding.h"
#include "platform/win32/RegistryApi.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace lx::platform::testing {

inline constexpr REGSAM k64 = KEY_WOW64_64KEY;

class RegistryTest : public ::testing::Test {
public:
    void SetUp() override { install({}); }
    void TearDown() override {
        for (HKEY h : opened_)
            RegCloseKey(h);
        Registry::setCurrent(nullptr);
    }

    void install(RegistryOptions options) {
        reg = std::make_shared<Registry>(std::move(options));
        Registry::setCurrent(reg);
    }
    void installWin64() {
        RegistryOptions o;
        o.win64 = true;
        install(o);
    }

    // Creates the key (asserting success) and keeps the handle until the test ends.
    HKEY create(HKEY root, const std::string& path, REGSAM sam = KEY_ALL_ACCESS) {
        HKEY h = nullptr;
        EXPECT_EQ(RegCreateKeyExA(root, path.c_str(), 0, nullptr, 0, sam, nullptr, &h, nullptr),
                  ERROR_SUCCESS)
            << path;
        opened_.push_back(h);
        return h;
    }
    // Opens the key; the handle is closed when the test ends. Returns the result code.
    LONG open(HKEY root, const std::string& path, REGSAM sam, HKEY* h) {
        *h = nullptr;
        LONG rc = RegOpenKeyExA(root, path.c_str(), 0, sam, h);
        if (rc == ERROR_SUCCESS)
            opened_.push_back(*h);
        return rc;
    }
    bool exists(HKEY root, const std::string& path, REGSAM sam = 0) {
        HKEY h = nullptr;
        if (RegOpenKeyExA(root, path.c_str(), 0, KEY_READ | sam, &h) != ERROR_SUCCESS)
            return false;
        RegCloseKey(h);
        return true;
    }
    void setString(HKEY key, const std::string& name, const std::string& value,
                   DWORD type = REG_SZ) {
        ASSERT_EQ(RegSetValueExA(key, name.c_str(), 0, type,
                                 reinterpret_cast<const BYTE*>(value.c_str()),
                                 DWORD(value.size() + 1)),
                  ERROR_SUCCESS);
    }
    void setDword(HKEY key, const std::string& name, DWORD value) {
        ASSERT_EQ(RegSetValueExA(key, name.c_str(), 0, REG_DWORD,
                                 reinterpret_cast<const BYTE*>(&value), sizeof value),
                  ERROR_SUCCESS);
    }
    // The string value at root\path, "<error N>" when it cannot be read.
    std::string readString(HKEY root, const std::string& path, const std::string& name,
                           REGSAM sam = 0) {
        HKEY h = nullptr;
        LONG rc = RegOpenKeyExA(root, path.c_str(), 0, KEY_READ | sam, &h);
        if (rc != ERROR_SUCCESS)
            return "<error " + std::to_string(rc) + ">";
        char buf[512] = {};
        DWORD size = sizeof buf, type = 0;
        rc =
            RegQueryValueExA(h, name.c_str(), nullptr, &type, reinterpret_cast<LPBYTE>(buf), &size);
        RegCloseKey(h);
        if (rc != ERROR_SUCCESS)
            return "<error " + std::to_string(rc) + ">";
        return std::string(buf, size ? size - 1 : 0);
    }
    std::vector<std::string> subKeys(HKEY root, const std::string& path, REGSAM sam = 0) {
        std::vector<std::string> out;
        HKEY h = nullptr;
        if (RegOpenKeyExA(root, path.c_str(), 0, KEY_READ | sam, &h) != ERROR_SUCCESS)
            return {"<cannot open>"};
        char name[256];
        for (DWORD i = 0;; ++i) {
            DWORD len = sizeof name;
            LONG rc = RegEnumKeyExA(h, i, name, &len, nullptr, nullptr, nullptr, nullptr);
            if (rc != ERROR_SUCCESS) {
                if (rc != ERROR_NO_MORE_ITEMS)
                    out.push_back("<error " + std::to_string(rc) + ">");
                break;
            }
            out.emplace_back(name, len);
        }
        RegCloseKey(h);
        return out;
    }
    std::vector<std::string> valueNames(HKEY key) {
        std::vector<std::string> out;
        char name[256];
        for (DWORD i = 0;; ++i) {
            DWORD len = sizeof name;
            if (RegEnumValueA(key, i, name, &len, nullptr, nullptr, nullptr, nullptr) !=
                ERROR_SUCCESS)
                break;
            out.emplace_back(name, len);
        }
        return out;
    }

    // Direct access to the tree for what the calls cannot make (key options, links).
    RegKey& treeKey(const std::string& pathFromRoot) {
        auto lock = reg->lockForWriting();
        RegKey* k = &reg->rootKey();
        size_t start = 0;
        while (start <= pathFromRoot.size()) {
            auto cut = pathFromRoot.find('\\', start);
            auto part = pathFromRoot.substr(start, cut - start);
            k = &k->addSubKey(part);
            if (cut == std::string::npos)
                break;
            start = cut + 1;
        }
        return *k;
    }
    void makeLink(const std::string& pathFromRoot, const std::string& target) {
        RegKey& k = treeKey(pathFromRoot);
        auto lock = reg->lockForWriting();
        k.isLink = true;
        k.setValue("SymbolicLinkValue", REG_LINK, text::utf16ToBytes(text::utf8ToUtf16(target)));
    }

    std::shared_ptr<Registry> reg;

private:
    std::vector<HKEY> opened_;
};

} // namespace lx::platform::testing
