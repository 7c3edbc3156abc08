#include "Common/SharedFolders.h"
#include "shared_temp_dir.h"

#include <gtest/gtest.h>
#include <unistd.h>

namespace lx::common {
namespace {

using testing::SharedTempDir;

TEST(FolderIsEmpty, OnlyAListableFolderWithoutEntries) {
    SharedTempDir dir;
    std::filesystem::create_directory(dir / "empty");
    std::filesystem::create_directory(dir / "with-file");
    testing::WriteBytes(dir / "with-file" / "log.txt", "x");
    std::filesystem::create_directories(dir / "with-folder" / "sub");
    std::filesystem::create_directory(dir / "with-hidden");
    testing::WriteBytes(dir / "with-hidden" / ".hidden", "");
    testing::WriteBytes(dir / "plain-file", "x");

    EXPECT_TRUE(FolderIsEmpty(dir / "empty"));
    EXPECT_FALSE(FolderIsEmpty(dir / "with-file"));
    EXPECT_FALSE(FolderIsEmpty(dir / "with-folder"));
    EXPECT_FALSE(FolderIsEmpty(dir / "with-hidden"));
    EXPECT_FALSE(FolderIsEmpty(dir / "missing"));
    EXPECT_FALSE(FolderIsEmpty(dir / "plain-file"));
}

TEST(FolderIsEmpty, UnlistableFolderIsNotEmpty) {
    if (::geteuid() == 0)
        GTEST_SKIP() << "root lists any folder";
    SharedTempDir dir;
    std::filesystem::create_directory(dir / "locked");
    std::filesystem::permissions(dir / "locked", std::filesystem::perms::none);
    EXPECT_FALSE(FolderIsEmpty(dir / "locked"));
    std::filesystem::permissions(dir / "locked", std::filesystem::perms::owner_all);
}

} // namespace
} // namespace lx::common
