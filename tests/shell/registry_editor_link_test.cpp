#include "platform/registry/Registry.h"
#include "platform/registry/TRegistry.h"
#include "shell/RegistryEditorLink.h"

#include <gtest/gtest.h>
#include <memory>
#include <optional>

namespace lx::shell {
namespace {

const std::string kRegedit = "\\Software\\Microsoft\\Windows\\CurrentVersion\\Applets\\Regedit";

class RegistryEditorLink : public ::testing::Test {
protected:
    void SetUp() override {
        registry_ = std::make_shared<platform::Registry>();
        platform::Registry::setCurrent(registry_);
    }
    void TearDown() override { platform::Registry::setCurrent(nullptr); }

    void setLastKey(const std::optional<std::string>& value) {
        platform::TRegistry reg;
        reg.SetRootKey(HKEY_CURRENT_USER);
        ASSERT_TRUE(reg.OpenKey(kRegedit, true));
        if (value)
            reg.WriteString("LastKey", *value);
    }
    std::optional<std::string> lastKey() {
        platform::TRegistry reg;
        reg.SetRootKey(HKEY_CURRENT_USER);
        if (!reg.OpenKey(kRegedit, false) || !reg.ValueExists("LastKey"))
            return std::nullopt;
        return reg.ReadString("LastKey");
    }

    std::shared_ptr<platform::Registry> registry_;
};

TEST_F(RegistryEditorLink, WritesTheKeyBehindTheComputerNodeAndStartsTheEditor) {
    struct Case {
        std::optional<std::string> before; // nullopt: no editor key at all
        bool keyExists;
        std::string path;
        std::optional<std::string> after;
        bool started;
    } cases[] = {
        {"Computer\\HKEY_CURRENT_USER\\Software", true, "HKEY_LOCAL_MACHINE\\SYSTEM",
         "Computer\\HKEY_LOCAL_MACHINE\\SYSTEM", true},
        {"My Computer\\HKEY_USERS", true, "HKEY_CLASSES_ROOT\\.txt",
         "My Computer\\HKEY_CLASSES_ROOT\\.txt", true},
        {"NoSlash", true, "HKEY_USERS\\.DEFAULT", "HKEY_USERS\\.DEFAULT", true},
        {std::nullopt, true, "HKEY_LOCAL_MACHINE\\SYSTEM", std::nullopt, false},
        {"", true, "HKEY_LOCAL_MACHINE\\SYSTEM", "", false},
        {"Computer\\HKEY_USERS", true, "", "Computer\\HKEY_USERS", false},
        {std::nullopt, false, "HKEY_LOCAL_MACHINE\\SYSTEM", std::nullopt, false},
    };
    for (const Case& c : cases) {
        SetUp();
        if (c.keyExists)
            setLastKey(c.before);
        int starts = 0;
        OpenKeyInRegistryEditor(c.path, [&] { ++starts; });
        EXPECT_EQ(lastKey(), c.after) << c.path;
        EXPECT_EQ(starts, c.started ? 1 : 0) << c.path;
        // The editor's key is never made by us.
        platform::TRegistry reg;
        reg.SetRootKey(HKEY_CURRENT_USER);
        EXPECT_EQ(reg.KeyExists(kRegedit), c.keyExists);
    }
}

} // namespace
} // namespace lx::shell
