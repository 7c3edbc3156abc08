// The updater's settings document and the launch of the updater, on a machine built in the test.
// No real Wine is started: a fake "wine" on PATH records its arguments.

#include "Common/ScriptedPromptService.h"
#include "platform/system/HostProcess.h"
#include "platform/system/TestSystem.h"
#include "shell/Pc1Cipher.h"
#include "shell/liveupdate/LUManager.h"

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <thread>

namespace lx::shell {
namespace {

namespace fs = std::filesystem;
using platform::test::TestSystem;

constexpr const char* kAppDir = "Program Files/Nordavin/Lumivex";
constexpr const char* kUpdater = "C:\\Program Files\\Nordavin\\Lumivex\\LiveUpdate.exe";

class LiveUpdate : public ::testing::Test {
protected:
    void SetUp() override {
        app_ = sys_.driveC() / kAppDir;
        fs::create_directories(app_);
    }
    void document(const std::string& text) { std::ofstream(app_ / "LiveUpdate.xml") << text; }
    std::string documentText() const {
        std::ifstream in(app_ / "LiveUpdate.xml");
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    TestSystem sys_;
    fs::path app_;
};

TEST_F(LiveUpdate, DocumentInTheApplicationFolderIsRead) {
    document(R"(<?xml version="1.0" encoding="UTF-8"?>
<!-- written by the updater -->
<LiveUpdate LastUpdate="41263.5" LastStr="12/21/2012" ScheduledDays="14">
  <File FileName="Lumivex.exe" Version="2.1.0.4" Checked="False"/>
  <!-- a comment is not a file -->
  <File FileName="LiveUpdate.exe" Version="1.0"/>
  <Item FileName="Help\lumivex.chm" Checked="1"><Deeper/></Item>
</LiveUpdate>)");
    const TNVLiveUpdateXML xml;
    EXPECT_TRUE(fs::equivalent(xml.FileName(), app_ / "LiveUpdate.xml"));
    EXPECT_DOUBLE_EQ(xml.LastUpdate, 41263.5);
    EXPECT_EQ(xml.LastStr, "12/21/2012");
    EXPECT_EQ(xml.ScheduledDays, 14);
    ASSERT_EQ(xml.Files.Count(), 3u);
    EXPECT_EQ(xml.Files[0].FileName, "Lumivex.exe");
    EXPECT_EQ(xml.Files[0].Version, "2.1.0.4");
    EXPECT_FALSE(xml.Files[0].Checked);
    EXPECT_TRUE(xml.Files[1].Checked);
    EXPECT_EQ(xml.Files[2].FileName, "Help\\lumivex.chm");
    EXPECT_EQ(xml.Files[2].Version, "");
    EXPECT_TRUE(xml.Files[2].Checked);
}

TEST_F(LiveUpdate, MissingOrUnreadableDocumentsGiveTheDefaults) {
    const char* documents[] = {
        nullptr, // no file
        "",
        "not xml at all",
        R"(<LiveUpdate ScheduledDays="3">)",
        R"(<LiveUpdate ScheduledDays="3"><File FileName="a"></LiveUpdate>)",
        R"(<LiveUpdate ScheduledDays="3"/><LiveUpdate/>)",
        R"(<LiveUpdate ScheduledDays="3" ScheduledDays="4"/>)",
        R"(<x:LiveUpdate ScheduledDays="3"/>)",
        "<LiveUpdate ScheduledDays=\"3\">\xff\xfe</LiveUpdate>",
        R"(<Settings><LiveUpdate ScheduledDays="3"><File FileName="a"/></LiveUpdate></Settings>)",
        R"(<LiveUpdate/>)",
    };
    for (const char* text : documents) {
        fs::remove(app_ / "LiveUpdate.xml");
        if (text)
            document(text);
        const TNVLiveUpdateXML xml;
        EXPECT_EQ(xml.LastUpdate, 0.0) << (text ? text : "(none)");
        EXPECT_EQ(xml.LastStr, "");
        EXPECT_EQ(xml.ScheduledDays, 7) << (text ? text : "(none)");
        EXPECT_EQ(xml.Files.Count(), 0u) << (text ? text : "(none)");
    }
}

TEST_F(LiveUpdate, AttributesThatDoNotConvertTakeTheirDefaults) {
    document(R"(<LiveUpdate LastUpdate="yesterday" ScheduledDays="7 days" LastStr="kept">
<File FileName="a.dll" Checked="maybe"/><File FileName="b.dll" Checked="false"/></LiveUpdate>)");
    const TNVLiveUpdateXML xml;
    EXPECT_EQ(xml.LastUpdate, 0.0);
    EXPECT_EQ(xml.ScheduledDays, 7);
    EXPECT_EQ(xml.LastStr, "kept");
    ASSERT_EQ(xml.Files.Count(), 2u);
    EXPECT_TRUE(xml.Files[0].Checked);
    EXPECT_FALSE(xml.Files[1].Checked);
}

TEST_F(LiveUpdate, WrittenDocumentReadsBackAndKeepsWhatItDoesNotKnow) {
    document(R"(<LiveUpdate Channel="beta"><Module FileName="old.dll" Size="12"/></LiveUpdate>)");
    TNVLiveUpdateXML xml;
    xml.LastUpdate = 41263.75;
    xml.LastStr = "Mise \xC3\xA0 jour"; // text in the code page, UTF-8
    xml.ScheduledDays = 30;
    xml.Files[0].Checked = false;
    xml.Files.Add({"new \"quoted\" <file>.dll", "3.0", true});
    ASSERT_TRUE(xml.Write());

    const std::string written = documentText();
    EXPECT_EQ(written.rfind("<?xml version=\"1.0\"", 0), 0u) << written;
    EXPECT_NE(written.find("Mise \xC3\xA0 jour"), std::string::npos) << "stored as UTF-8";
    EXPECT_NE(written.find("Channel=\"beta\""), std::string::npos);
    EXPECT_NE(written.find("<Module"), std::string::npos);
    EXPECT_NE(written.find("Size=\"12\""), std::string::npos);

    const TNVLiveUpdateXML again;
    EXPECT_DOUBLE_EQ(again.LastUpdate, 41263.75);
    EXPECT_EQ(again.LastStr, "Mise \xC3\xA0 jour");
    EXPECT_EQ(again.ScheduledDays, 30);
    ASSERT_EQ(again.Files.Count(), 2u);
    EXPECT_EQ(again.Files[0].FileName, "old.dll");
    EXPECT_FALSE(again.Files[0].Checked);
    EXPECT_EQ(again.Files[1].FileName, "new \"quoted\" <file>.dll");
    EXPECT_EQ(again.Files[1].Version, "3.0");
    EXPECT_TRUE(again.Files[1].Checked);
}

// A fake host "wine" that writes its arguments to a file, on a PATH of its own.
class Launch : public LiveUpdate {
protected:
    void SetUp() override {
        LiveUpdate::SetUp();
        bin_ = sys_.root() / "host-bin";
        fs::create_directories(bin_);
        record_ = sys_.root() / "record.txt";
        const char* path = std::getenv("PATH");
        oldPath_ = path ? path : "";
        setenv("PATH", bin_.c_str(), 1);
        setenv("LX_TEST_RECORD", record_.c_str(), 1);
    }
    void TearDown() override {
        setenv("PATH", oldPath_.c_str(), 1);
        unsetenv("LX_TEST_RECORD");
    }
    void fakeWine() {
        const auto p = bin_ / "wine";
        // Shell built-ins only: PATH holds nothing else. "end" marks a complete record.
        std::ofstream(p) << "#!/bin/sh\nprintf '%s\\n' \"$@\" end > \"$LX_TEST_RECORD\"\n";
        fs::permissions(p, fs::perms::owner_all);
    }
    void updater() { std::ofstream(app_ / "LiveUpdate.exe") << "MZ"; }
    // The arguments the fake received, once its record is complete.
    std::vector<std::string> recorded() {
        std::vector<std::string> lines;
        for (int i = 0; i < 500; ++i) {
            lines.clear();
            std::ifstream in(record_);
            for (std::string line; std::getline(in, line);)
                lines.push_back(line);
            if (!lines.empty() && lines.back() == "end") {
                lines.pop_back();
                return lines;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return {};
    }

    fs::path bin_, record_;
    std::string oldPath_;
    std::shared_ptr<common::ScriptedPromptService> prompts_ =
        std::make_shared<common::ScriptedPromptService>();
};

TEST_F(Launch, ErrorsReachTheUserAsTheGeneralErrorMessage) {
    common::ScopedPrompts scope(prompts_);
    // No updater in the application folder.
    fakeWine();
    EXPECT_FALSE(LiveUpdateButtonClick());
    // The updater is there, but nothing can run a Windows program.
    updater();
    fs::remove(bin_ / "wine");
    EXPECT_FALSE(LiveUpdateButtonClick());
    // No manifest address.
    EXPECT_FALSE(LiveUpdateButtonClick(""));

    const auto t = prompts_->Transcript();
    ASSERT_EQ(t.size(), 3u);
    EXPECT_EQ(t[0].Message.Text, std::string(kUpdater) + " doesn't exist");
    EXPECT_EQ(t[1].Message.Text, "Error running LiveUpdate application");
    EXPECT_EQ(t[2].Message.Text, "Empty XML URL is not allowed");
    for (const auto& r : t) {
        EXPECT_EQ(r.Message.Caption, "Lumivex");
        EXPECT_EQ(r.Message.Icon, common::PromptIcon::Error);
    }
    EXPECT_FALSE(fs::exists(record_));
}

TEST_F(Launch, LaunchRaisesItsErrorsInOrder) {
    TNVLUManager manager;
    EXPECT_THROW(
        {
            try {
                manager.Launch("");
            } catch (const LiveUpdateError& e) {
                EXPECT_STREQ(e.what(), "Empty XML URL is not allowed");
                throw;
            }
        },
        LiveUpdateError);
    manager.ManifestUrl = "https://update.example/m.xml";
    fs::create_directories(app_ / "LiveUpdate.exe"); // a folder is not the program
    try {
        manager.Launch("");
        ADD_FAILURE() << "no error";
    } catch (const LiveUpdateError& e) {
        EXPECT_EQ(std::string(e.what()), std::string(kUpdater) + " doesn't exist");
    }
}

TEST_F(Launch, UpdaterRunsWithTheEncipheredCommandLine) {
    fakeWine();
    updater();
    auto prompts = std::make_shared<common::ScriptedPromptService>();
    common::ScopedPrompts scope(prompts);
    const std::string url = "https://update.nordavin.example/lumivex/liveupdate.xml";
    ASSERT_TRUE(LiveUpdateButtonClick(url));
    EXPECT_TRUE(prompts->Transcript().empty());

    const auto args = recorded();
    ASSERT_EQ(args.size(), 2u);
    EXPECT_EQ(args[0], kUpdater);
    const std::string& line = args[1];
    const std::string plain = " -u" + url + " -k";
    EXPECT_EQ(line.size(), 2 * plain.size());
    EXPECT_EQ(line.find_first_not_of("abcdefghijklmnop"), std::string::npos);
    EXPECT_EQ(Pc1Decipher(line, kCommandLineKey), plain);

    // Another key setting enciphers differently; the updater built with it reads the same text.
    fs::remove(record_);
    LiveUpdateSettings other;
    other.CommandLineKey = "AnotherKey0123456";
    TNVLUManager manager(other);
    manager.ManifestUrl = url;
    manager.Launch("/silent");
    const auto second = recorded();
    ASSERT_EQ(second.size(), 2u);
    EXPECT_NE(second[1].substr(0, 20), line.substr(0, 20));
    EXPECT_EQ(Pc1Decipher(second[1], other.CommandLineKey), "/silent -u" + url + " -k");
}

} // namespace
} // namespace lx::shell
