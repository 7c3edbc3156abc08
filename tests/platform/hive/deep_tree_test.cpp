// Trees far deeper than any hive may hold (a program's own tree, a damaged file read before it
// is refused) are written and freed without one stack frame per level.

#include "SmallStack.h"
#include "platform/hive/HiveText.h"

#include <gtest/gtest.h>

namespace lx::platform {
namespace {

constexpr int kLevels = 20000;

std::shared_ptr<RegKey> chain(int levels) {
    auto root = std::make_shared<RegKey>("");
    RegKey* at = root.get();
    for (int i = 0; i < levels; ++i)
        at = &at->addSubKey("k");
    at->setValue("v", REG_DWORD, std::string("\x01\0\0\0", 4));
    return root;
}

TEST(DeepTreeTest, AChainOfKeysIsWrittenReadAndFreedOnASmallStack) {
    bool done = false;
    lx::test::runOnSmallStack([&] {
        std::string text;
        {
            auto root = chain(kLevels);
            text = saveHiveText(*root, {"\\Registry\\User\\X", "win64"});
            // Holding a key deep inside keeps it and its sub-tree alive after the root goes.
            std::shared_ptr<RegKey> middle;
            RegKey* at = root.get();
            for (int i = 0; i < kLevels / 2; ++i)
                at = at->subKeys()[0].get();
            middle = at->shared_from_this();
            root.reset();
            EXPECT_EQ(middle->subKeys().size(), 1u);
        }
        // The deepest key's line holds the whole path; the value follows it.
        std::string last = "[k";
        for (int i = 1; i < kLevels; ++i)
            last += "\\\\k";
        EXPECT_NE(text.find(last + "] "), std::string::npos);
        EXPECT_NE(text.find("\"v\"=dword:00000001"), std::string::npos);
        // Reading it back stops at the depth the registry allows.
        RegKey mount("");
        HiveLoadResult r = loadHiveText(text, mount, "deep.reg");
        EXPECT_FALSE(r.ok);
        EXPECT_NE(r.error.find("deeper than 512"), std::string::npos) << r.error;
        done = true;
    });
    EXPECT_TRUE(done);
}

} // namespace
} // namespace lx::platform
