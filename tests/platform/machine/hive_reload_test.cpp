// Two programs on one machine: each reads again the hives the other wrote, and refuses to write
// over them when both changed the same hive.

#include "platform/machine/Machine.h"
#include "platform/registry/KernelObjects.h"
#include "platform/text/Encoding.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace lx::platform;
using namespace std::chrono_literals;

namespace {

std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// Turns text into REG_SZ data: UTF-16 with its terminating zero unit, as bytes.
std::string sz(std::string_view text) {
    std::u16string w = lx::text::utf8ToUtf16(text);
    w.push_back(u'\0');
    return lx::text::utf16ToBytes(w);
}

// A handle of one machine's registry, closed with it.
class Key {
public:
    // Opens the key with full access, or creates it when create is set. The result stays in rc_,
    // and h_ stays null on failure.
    Key(Registry& r, HKEY root, const std::string& path, bool create = false) : r_(r) {
        rc_ = create ? r.createKey(root, path, {}, 0, KEY_ALL_ACCESS, &h_, nullptr)
                     : r.openKey(root, path, 0, KEY_ALL_ACCESS, &h_);
    }
    // Only a key that opened is closed.
    ~Key() {
        if (rc_ == ERROR_SUCCESS)
            r_.closeKey(h_);
    }
    Key(const Key&) = delete;
    Key& operator=(const Key&) = delete;

    LONG rc() const { return rc_; }
    HKEY get() const { return h_; }
    LONG set(const std::string& name, const std::string& value) {
        return r_.setValue(h_, name, REG_SZ, sz(value));
    }
    // The value's text; "<error N>" when the query fails.
    std::string text(const std::string& name) {
        std::string out;
        // Reads the data as UTF-16 and cuts trailing zero units, so "x" stored with its terminator
        // gives "x".
        LONG rc = r_.queryValue(h_, name, [&](const RegValue& v) {
            out = lx::text::utf16ToUtf8(lx::text::bytesToUtf16(v.data()));
            while (!out.empty() && out.back() == '\0')
                out.pop_back();
            return ERROR_SUCCESS;
        });
        return rc == ERROR_SUCCESS ? out : "<error " + std::to_string(rc) + ">";
    }

private:
    Registry& r_;
    HKEY h_ = nullptr;
    LONG rc_;
};

// Creates the path under root, HKEY_CURRENT_USER unless another is given, and sets a REG_SZ value
// there. A failed create returns its own code.
LONG put(Machine& m, const std::string& path, const std::string& name, const std::string& value,
         HKEY root = HKEY_CURRENT_USER) {
    Key k(m.registry(), root, path, true);
    return k.rc() == ERROR_SUCCESS ? k.set(name, value) : k.rc();
}

// Returns "<no key>" when the key cannot be opened, which tells it apart from a failed value
// query.
std::string get(Machine& m, const std::string& path, const std::string& name,
                HKEY root = HKEY_CURRENT_USER) {
    Key k(m.registry(), root, path);
    return k.rc() == ERROR_SUCCESS ? k.text(name) : "<no key>";
}

class HiveReloadTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Each test gets its own folder named by process id and test name. Anything left there is
        // removed before Machine::create builds a fresh machine.
        dir_ = fs::temp_directory_path() /
               ("lumivex-reload-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        std::string error;
        ASSERT_TRUE(Machine::create(dir_, MachineArch::Win64, error)) << error;
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Writes only at flush() or close; checks files in the background only when asked to.
    std::unique_ptr<Machine> open(std::chrono::milliseconds reloadCheck = 0ms) {
        MachineOptions options;
        options.makeCurrent = false;
        // makeCurrent is off for every instance, and the hour-long flush delay keeps timed writes
        // out of any test.
        options.flushDelay = 1h;
        options.reloadCheck = reloadCheck;
        std::string error;
        auto m = Machine::open(dir_, options, error);
        // Uses EXPECT because an ASSERT cannot sit in a function returning a value; on failure the
        // result is null.
        EXPECT_TRUE(m) << error;
        return m;
    }

    fs::path user() const { return dir_ / "user.reg"; }

    fs::path dir_;
};

TEST_F(HiveReloadTest, EachProgramsWriteReadsTheOthersFirstAndKeepsBoth) {
    // The desktop program records where the editor starts, then starts it.
    auto desktop = open();
    ASSERT_EQ(put(*desktop, "Software\\Lumivex\\Regedit", "LastKey", "HKEY_CURRENT_USER\\Software"),
              ERROR_SUCCESS);
    // Writes user.reg; the editor, opened after this, reads it when it opens.
    ASSERT_TRUE(desktop->flush());
    auto editor = open();
    EXPECT_EQ(get(*editor, "Software\\Lumivex\\Regedit", "LastKey"), "HKEY_CURRENT_USER\\Software");

    ASSERT_EQ(put(*editor, "Software\\Edited", "v", "by the editor"), ERROR_SUCCESS);
    ASSERT_TRUE(editor->flush());
    // Without background checks the desktop program sees it with its next change.
    EXPECT_EQ(get(*desktop, "Software\\Edited", "v"), "<no key>");
    // This change first reads the file again, taking in the editor's key, then adds ours, so the
    // flush after it writes both without refusal.
    ASSERT_EQ(put(*desktop, "Software\\Lumivex", "Setting", "1"), ERROR_SUCCESS);
    EXPECT_EQ(get(*desktop, "Software\\Edited", "v"), "by the editor");
    ASSERT_TRUE(desktop->flush());

    // In the same way, the editor's change reads the desktop's flush, so Setting is visible.
    ASSERT_EQ(put(*editor, "Software\\Edited", "v", "again"), ERROR_SUCCESS);
    EXPECT_EQ(get(*editor, "Software\\Lumivex", "Setting"), "1");
    ASSERT_TRUE(editor->flush());

    for (Machine* m : {desktop.get(), editor.get()}) {
        EXPECT_FALSE(m->readOnly());
        EXPECT_TRUE(m->messages().empty());
    }
    // Both close after flushing, and a machine opened later must see all three values.
    desktop.reset();
    editor.reset();
    auto later = open();
    EXPECT_EQ(get(*later, "Software\\Lumivex\\Regedit", "LastKey"), "HKEY_CURRENT_USER\\Software");
    EXPECT_EQ(get(*later, "Software\\Lumivex", "Setting"), "1");
    EXPECT_EQ(get(*later, "Software\\Edited", "v"), "again");
}

TEST_F(HiveReloadTest, AHiveFileThatIsALinkElsewhereIsFollowed) {
    // Changes to the link's target are not seen in the machine's folder itself.
    const fs::path elsewhere = dir_ / "drive_c" / "user.reg";
    // user.reg moves into drive_c, and a symbolic link to it takes its place.
    fs::rename(user(), elsewhere);
    fs::create_symlink(elsewhere, user());
    auto ours = open();
    auto theirs = open();
    ASSERT_EQ(put(*theirs, "Software\\Theirs", "v", "x"), ERROR_SUCCESS);
    ASSERT_TRUE(theirs->flush());
    ASSERT_EQ(put(*ours, "Software\\Ours", "v", "y"), ERROR_SUCCESS);
    EXPECT_EQ(get(*ours, "Software\\Theirs", "v"), "x");
    // Our flush succeeds because their write was read first. It goes through the link: the link
    // stays, and its target holds both keys.
    EXPECT_TRUE(ours->flush());
    EXPECT_FALSE(ours->readOnly());
    EXPECT_TRUE(fs::is_symlink(user()));
    EXPECT_TRUE(contains(slurp(elsewhere), "Theirs"));
    EXPECT_TRUE(contains(slurp(elsewhere), "Ours"));
}

TEST_F(HiveReloadTest, AnIdleProgramReadsTheOthersWritesWithoutRewritingTheFile) {
    {
        auto setup = open();
        // Closing the setup machine writes the value, so both later machines load "old".
        ASSERT_EQ(put(*setup, "Software\\Changed", "v", "old"), ERROR_SUCCESS);
    }
    // Only this machine checks the files, every 20 ms.
    auto idle = open(20ms);
    auto writer = open();
    ASSERT_EQ(put(*writer, "Software\\Changed", "v", "new"), ERROR_SUCCESS);
    ASSERT_EQ(put(*writer, "Software\\Added", "v", "new"), ERROR_SUCCESS);
    ASSERT_TRUE(writer->flush());
    const std::string written = slurp(user());
    const auto stamp = fs::last_write_time(user());

    // Joins both values; the loop below waits up to 250 * 20 ms, five seconds, for the background
    // check.
    auto seen = [&] {
        return get(*idle, "Software\\Changed", "v") + " " + get(*idle, "Software\\Added", "v");
    };
    for (int i = 0; i < 250 && seen() != "new new"; ++i)
        std::this_thread::sleep_for(20ms);
    EXPECT_EQ(seen(), "new new");
    // Reading the file again is no change of ours: nothing to write back.
    EXPECT_TRUE(idle->flush());
    idle.reset();
    // After close, user.reg keeps the bytes and modification time that the writer's flush gave it.
    EXPECT_EQ(slurp(user()), written);
    EXPECT_EQ(fs::last_write_time(user()), stamp);
}

TEST_F(HiveReloadTest, BothSidesChangedIsRefusedAndNothingIsMerged) {
    enum class Notice { AtFlush, AtNextChange };
    // Each pass rebuilds the machine folder, so both ways of noticing start from the same files.
    for (Notice notice : {Notice::AtFlush, Notice::AtNextChange}) {
        SCOPED_TRACE(notice == Notice::AtFlush ? "at flush" : "at the next change");
        fs::remove_all(dir_);
        std::string error;
        ASSERT_TRUE(Machine::create(dir_, MachineArch::Win64, error)) << error;

        auto ours = open();
        auto theirs = open();
        ASSERT_EQ(put(*ours, "Software\\Ours", "v", "unsaved"), ERROR_SUCCESS);
        ASSERT_EQ(put(*theirs, "Software\\Theirs", "v", "saved"), ERROR_SUCCESS);
        ASSERT_TRUE(theirs->flush());
        // Holds what their flush wrote, which ours must leave unchanged.
        const std::string onDisk = slurp(user());

        // Ours has an unsaved change while the file moved under it. The conflict shows either as a
        // failed flush or as ERROR_ACCESS_DENIED on the next change, and either way the machine
        // turns read-only with a message naming the file.
        if (notice == Notice::AtFlush)
            EXPECT_FALSE(ours->flush());
        else
            EXPECT_EQ(put(*ours, "Software\\Ours", "w", "more"), ERROR_ACCESS_DENIED);
        EXPECT_TRUE(ours->readOnly());
        ASSERT_FALSE(ours->messages().empty());
        const std::string message = ours->messages().back();
        EXPECT_TRUE(contains(message, user().string())) << message;
        EXPECT_TRUE(contains(message, "changed on disk")) << message;
        EXPECT_EQ(put(*ours, "Software\\Later", "v", "x"), ERROR_ACCESS_DENIED);
        // Our copy stays as it was: their keys are not merged into it.
        EXPECT_EQ(get(*ours, "Software\\Ours", "v"), "unsaved");
        EXPECT_EQ(get(*ours, "Software\\Theirs", "v"), "<no key>");
        ours.reset();
        // Closing ours writes nothing over their file.
        EXPECT_EQ(slurp(user()), onDisk);
        EXPECT_FALSE(theirs->readOnly());
    }
}

TEST_F(HiveReloadTest, HandlesToKeysTheOtherDeletedActAsDeleted) {
    {
        auto setup = open();
        ASSERT_EQ(put(*setup, "Software\\Gone\\Inner", "v", "old"), ERROR_SUCCESS);
        ASSERT_EQ(put(*setup, "Software\\Kept", "v", "old"), ERROR_SUCCESS);
    }
    auto ours = open();
    auto theirs = open();
    Registry& r = ours->registry();
    // All four handles are opened in ours before the other machine deletes anything.
    Key gone(r, HKEY_CURRENT_USER, "Software\\Gone");
    Key inner(r, HKEY_CURRENT_USER, "Software\\Gone\\Inner");
    Key kept(r, HKEY_CURRENT_USER, "Software\\Kept");
    Key software(r, HKEY_CURRENT_USER, "Software");
    ASSERT_EQ(gone.rc(), ERROR_SUCCESS);
    ASSERT_EQ(inner.rc(), ERROR_SUCCESS);
    ASSERT_EQ(kept.rc(), ERROR_SUCCESS);
    ASSERT_EQ(software.rc(), ERROR_SUCCESS);
    auto keptChanged = std::make_shared<Event>(true, false);
    auto treeChanged = std::make_shared<Event>(true, false);
    // One watch is for value changes on Kept alone, and the other for name changes anywhere below
    // Software; both must fire on the reload.
    ASSERT_EQ(r.notifyChange(kept.get(), false, REG_NOTIFY_CHANGE_LAST_SET, keptChanged),
              ERROR_SUCCESS);
    ASSERT_EQ(r.notifyChange(software.get(), true, REG_NOTIFY_CHANGE_NAME, treeChanged),
              ERROR_SUCCESS);

    {
        Key software2(theirs->registry(), HKEY_CURRENT_USER, "Software");
        // Removes Gone, and Inner below it, from their machine's copy.
        ASSERT_EQ(theirs->registry().deleteTree(software2.get(), "Gone", 0), ERROR_SUCCESS);
    }
    ASSERT_EQ(put(*theirs, "Software\\Kept", "v", "theirs"), ERROR_SUCCESS);
    ASSERT_TRUE(theirs->flush());

    // Our first change reads their file first: the key it goes to is gone.
    EXPECT_EQ(gone.set("w", "x"), ERROR_KEY_DELETED);
    // A query through the handle to Inner fails too; 1018 is ERROR_KEY_DELETED.
    EXPECT_EQ(inner.text("v"), "<error 1018>");
    // Enumerating through a deleted key fails the same way.
    EXPECT_EQ(r.enumKey(gone.get(), 0, [](std::string_view, const RegKey&) { return 0L; }),
              ERROR_KEY_DELETED);
    EXPECT_EQ(get(*ours, "Software\\Gone\\Inner", "v"), "<no key>");
    EXPECT_TRUE(keptChanged->isSignalled({}));
    EXPECT_TRUE(treeChanged->isSignalled({}));
    // A key both still have keeps its handle, with their value, and takes ours.
    EXPECT_EQ(kept.text("v"), "theirs");
    EXPECT_EQ(kept.set("w", "ours"), ERROR_SUCCESS);
    // The flush succeeds, writing their value next to ours and nothing of Gone.
    EXPECT_TRUE(ours->flush());
    EXPECT_FALSE(ours->readOnly());
    const std::string file = slurp(user());
    EXPECT_FALSE(contains(file, "Gone"));
    EXPECT_TRUE(contains(file, "\"v\"=\"theirs\""));
    EXPECT_TRUE(contains(file, "\"w\"=\"ours\""));
}

TEST_F(HiveReloadTest, VolatileKeysOutliveAReload) {
    auto ours = open();
    auto theirs = open();
    {
        HKEY h = nullptr;
        // Creates a volatile key in the user hive, which holds its value until the machine closes.
        ASSERT_EQ(ours->registry().createKey(HKEY_CURRENT_USER, "Volatile Env", {},
                                             REG_OPTION_VOLATILE, KEY_ALL_ACCESS, &h, nullptr),
                  ERROR_SUCCESS);
        ASSERT_EQ(ours->registry().setValue(h, "v", REG_SZ, sz("session")), ERROR_SUCCESS);
        ours->registry().closeKey(h);
    }
    // They write to both the machine hive and the user hive. After our change to the machine hive,
    // the reads below show their values in both.
    ASSERT_EQ(put(*theirs, "Software\\Theirs", "v", "x", HKEY_LOCAL_MACHINE), ERROR_SUCCESS);
    ASSERT_EQ(put(*theirs, "Software\\Theirs", "v", "x"), ERROR_SUCCESS);
    ASSERT_TRUE(theirs->flush());

    ASSERT_EQ(put(*ours, "Software\\Ours", "v", "y", HKEY_LOCAL_MACHINE), ERROR_SUCCESS);
    EXPECT_EQ(get(*ours, "Software\\Theirs", "v", HKEY_LOCAL_MACHINE), "x");
    EXPECT_EQ(get(*ours, "Software\\Theirs", "v"), "x");
    EXPECT_EQ(get(*ours, "Volatile Env", "v"), "session");
    // The hivelist value maps the user hive's registry path to its file. It is not written to
    // system.reg, and the volatile key stays out of user.reg.
    const std::string hive = get(*ours, "SYSTEM\\CurrentControlSet\\Control\\hivelist",
                                 "\\REGISTRY\\USER\\S-1-5-21-0-0-0-1000", HKEY_LOCAL_MACHINE);
    EXPECT_TRUE(contains(hive, "user.reg")) << hive;
    EXPECT_TRUE(ours->flush());
    EXPECT_FALSE(contains(slurp(dir_ / "system.reg"), "hivelist"));
    EXPECT_FALSE(contains(slurp(user()), "Volatile Env"));
}

TEST_F(HiveReloadTest, AFileThatCannotBeReadIsNeverOverwritten) {
    auto ours = open();
    // The dword data zz is not hex, so this file cannot be loaded.
    const std::string broken = "WINE REGISTRY Version 2\n[Software] 1700000000\n\"a\"=dword:zz\n";
    {
        std::ofstream out(user(), std::ios::binary | std::ios::trunc);
        out << broken;
    }
    // Our first change reads the file again, fails and is refused. The machine turns read-only
    // with a message naming the file.
    EXPECT_EQ(put(*ours, "Software\\Ours", "v", "x"), ERROR_ACCESS_DENIED);
    EXPECT_TRUE(ours->readOnly());
    ASSERT_FALSE(ours->messages().empty());
    const std::string message = ours->messages().back();
    EXPECT_TRUE(contains(message, user().string())) << message;
    EXPECT_TRUE(contains(message, "cannot be read")) << message;
    ours.reset();
    // Closing leaves the broken file as it was.
    EXPECT_EQ(slurp(user()), broken);
}

} // namespace
