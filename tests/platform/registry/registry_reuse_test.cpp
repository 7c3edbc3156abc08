// What the registry reuses between calls (predefined roots, view lists, value look-up from the
// last hit) must follow every change of the tree.

#include "RegistryTestUtil.h"

namespace lx::platform::testing {
namespace {

using Reuse = RegistryTest;

DWORD countOf(HKEY key, bool subKeysWanted, bool withLengths) {
    DWORD subKeys = 0, values = 0, maxName = 0;
    LONG rc =
        RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, &subKeys, withLengths ? &maxName : nullptr,
                         nullptr, &values, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(rc, ERROR_SUCCESS);
    return subKeysWanted ? subKeys : values;
}

TEST_F(Reuse, ClassesRootFollowsKeysMadeAfterItsFirstUse) {
    for (bool win64 : {false, true}) {
        SCOPED_TRACE(win64 ? "64-bit machine" : "32-bit machine");
        if (win64)
            installWin64();
        else
            install({});
        setString(create(HKEY_LOCAL_MACHINE, "Software\\Classes\\.txt"), "", "txtfile");
        EXPECT_EQ(subKeys(HKEY_CLASSES_ROOT, ""), (std::vector<std::string>{".txt"}));
        EXPECT_FALSE(exists(HKEY_CLASSES_ROOT, ".log"));

        // The user's classes key does not exist yet when the root is first resolved.
        setString(create(HKEY_CURRENT_USER, "Software\\Classes\\.log"), "", "logfile");
        EXPECT_EQ(subKeys(HKEY_CLASSES_ROOT, ""), (std::vector<std::string>{".log", ".txt"}));
        EXPECT_EQ(readString(HKEY_CLASSES_ROOT, ".log", ""), "logfile");
        HKEY root = nullptr;
        ASSERT_EQ(open(HKEY_CLASSES_ROOT, "", KEY_READ, &root), ERROR_SUCCESS);
        EXPECT_EQ(countOf(root, true, false), 2u);
        EXPECT_EQ(countOf(root, true, true), 2u);

        ASSERT_EQ(RegDeleteKeyA(HKEY_CLASSES_ROOT, ".txt"), ERROR_SUCCESS);
        EXPECT_EQ(subKeys(HKEY_CLASSES_ROOT, ""), (std::vector<std::string>{".log"}));
        EXPECT_EQ(countOf(root, true, false), 1u);
    }
}

TEST_F(Reuse, RootsFollowReplacedMountContents) {
    setString(create(HKEY_LOCAL_MACHINE, "Software\\Vendor"), "v", "old");
    EXPECT_EQ(readString(HKEY_LOCAL_MACHINE, "Software\\Vendor", "v"), "old");
    {
        // The machine swaps a hive's contents under the write lock.
        auto lock = reg->lockForWriting();
        RegKey fresh("Machine");
        fresh.addSubKey("Software").addSubKey("Other");
        reg->machineKey().replaceContentsWith(fresh);
    }
    EXPECT_FALSE(exists(HKEY_LOCAL_MACHINE, "Software\\Vendor"));
    EXPECT_TRUE(exists(HKEY_LOCAL_MACHINE, "Software\\Other"));
}

TEST_F(Reuse, CountsWithoutLengthsMatchTheMeasuredOnes) {
    HKEY k = create(HKEY_CURRENT_USER, "Software\\Counted");
    create(k, "a");
    create(k, "bb");
    setString(k, "x", "1");
    EXPECT_EQ(countOf(k, true, false), countOf(k, true, true));
    EXPECT_EQ(countOf(k, false, false), 1u);
    setString(k, "y", "2");
    EXPECT_EQ(countOf(k, false, false), 2u);
    EXPECT_EQ(countOf(k, false, true), 2u);
}

TEST_F(Reuse, ValuesAreFoundInAnyOrderOfAsking) {
    HKEY k = create(HKEY_CURRENT_USER, "Software\\Lookup");
    for (const char* name : {"One", "Two", "Three", "Four"})
        setString(k, name, std::string("v-") + name);
    struct Ask {
        const char* name;
        const char* expected;
    };
    const Ask asks[] = {
        {"Two", "v-Two"},     {"Three", "v-Three"}, {"One", "v-One"}, {"FOUR", "v-Four"},
        {"four", "v-Four"},   {"Five", nullptr},    {"Two", "v-Two"}, {"Three", "v-Three"},
        {"Three", "v-Three"}, {"One", "v-One"},
    };
    for (const Ask& a : asks) {
        const std::string got = readString(HKEY_CURRENT_USER, "Software\\Lookup", a.name);
        if (a.expected)
            EXPECT_EQ(got, a.expected) << a.name;
        else
            EXPECT_EQ(got, "<error " + std::to_string(ERROR_FILE_NOT_FOUND) + ">") << a.name;
    }
    // After a removal the remembered position may lie past the end.
    ASSERT_EQ(RegDeleteValueA(k, "Four"), ERROR_SUCCESS);
    ASSERT_EQ(RegDeleteValueA(k, "Three"), ERROR_SUCCESS);
    EXPECT_EQ(readString(HKEY_CURRENT_USER, "Software\\Lookup", "Four"),
              "<error " + std::to_string(ERROR_FILE_NOT_FOUND) + ">");
    EXPECT_EQ(readString(HKEY_CURRENT_USER, "Software\\Lookup", "one"), "v-One");
    EXPECT_EQ(readString(HKEY_CURRENT_USER, "Software\\Lookup", "Two"), "v-Two");
}

} // namespace
} // namespace lx::platform::testing
