// The key tree: sub-keys stay in case-insensitive name order through any mix of additions and
// removals, removed keys live on for their holders, marked deleted.

#include "HiveTestUtil.h"

#include <gtest/gtest.h>
#include <map>
#include <random>
#include <vector>

namespace lx::platform {
namespace {

struct NoCase {
    bool operator()(const std::string& a, const std::string& b) const {
        return text::compareNoCase(a, b) < 0;
    }
};

TEST(RegTree, SubKeysFollowAModelThroughAddsAndRemoves) {
    std::mt19937 rng(11);
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    static const char* const kStems[] = {"alpha", "Beta", "_under", "[x]", "z", "Zeta", "a"};
    RegKey root("Root");
    std::map<std::string, std::string, NoCase> model; // any spelling -> the first one
    std::vector<std::shared_ptr<RegKey>> removed;
    for (int step = 0; step < 2000; ++step) {
        SCOPED_TRACE(step);
        std::string name = std::string(kStems[pick(7)]) + std::to_string(pick(40));
        if (pick(2))
            name = text::asciiUpper(name);
        if (pick(3)) {
            bool created = false;
            RegKey& k = root.addSubKey(name, &created);
            EXPECT_EQ(created, !model.count(name));
            model.emplace(name, name);
            EXPECT_EQ(k.name(), model.find(name)->second);
            EXPECT_EQ(k.parent(), &root);
            if (created && pick(4) == 0)
                k.addSubKey("child");
        } else {
            std::shared_ptr<RegKey> gone = root.removeSubKey(name);
            EXPECT_EQ(gone != nullptr, model.erase(name) == 1);
            if (gone) {
                EXPECT_TRUE(gone->deleted());
                for (const auto& c : gone->subKeys())
                    EXPECT_TRUE(c->deleted());
                removed.push_back(std::move(gone));
            }
        }
        if (step % 7 == 0)
            root.shrinkSubKeys();
        ASSERT_EQ(root.subKeys().size(), model.size());
        std::size_t i = 0;
        for (const auto& [spelling, first] : model) {
            ASSERT_EQ(root.subKeys()[i]->name(), first);
            ASSERT_EQ(root.findSubKey(text::asciiLower(spelling)), root.subKeys()[i].get());
            ++i;
        }
    }
    // Removed keys are still whole for whoever holds them.
    for (const auto& k : removed)
        EXPECT_FALSE(k->name().empty());
}

TEST(RegTree, AdoptingAndCopyingKeepTheKeysShared) {
    RegKey root("Root");
    root.addSubKey("b");
    auto stray = std::make_shared<RegKey>("A");
    stray->addSubKey("inner");
    ASSERT_TRUE(root.adoptSubKey(stray));
    EXPECT_EQ(stray->parent(), &root);
    EXPECT_FALSE(root.adoptSubKey(std::make_shared<RegKey>("B"))); // a clash replaces nothing
    ASSERT_EQ(root.subKeys().size(), 2u);
    EXPECT_EQ(root.subKeys()[0], stray);
    EXPECT_EQ(root.subKeys().back()->name(), "b");

    // A copy of the list is a snapshot of the same keys, unaffected by later changes.
    const SubKeyList snapshot = root.subKeys();
    root.removeSubKey("a");
    root.addSubKey("c");
    ASSERT_EQ(snapshot.size(), 2u);
    EXPECT_EQ(snapshot[0], stray);
    EXPECT_TRUE(snapshot[0]->deleted());
    EXPECT_EQ(root.subKeys().size(), 2u);
    EXPECT_EQ(stray.use_count(), 2); // ours and the snapshot's

    RegKey other("Other");
    other.replaceContentsWith(root);
    EXPECT_TRUE(root.subKeys().empty());
    ASSERT_EQ(other.subKeys().size(), 2u);
    for (const auto& k : other.subKeys())
        EXPECT_EQ(k->parent(), &other);
}

} // namespace
} // namespace lx::platform
