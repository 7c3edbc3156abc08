#pragma once
// The desktop program on a machine made in the test: scripted prompts, recorded balloons, no
// splash wait, and the page factory put back afterwards.

#include "Common/NotifierService.h"
#include "Common/ScriptedPromptService.h"
#include "platform/machine/Machine.h"
#include "shell/LXSettings.h"
#include "shell/ui/LumivexSession.h"
#include "shell/ui/PageFactory.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QThread>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <random>
#include <stdexcept>

namespace lx::ui::test {

// The test program's main: the application object lives on main's stack, so that it goes before
// the toolkit's own objects do at exit.
inline int RunUiTests(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

inline QApplication& App() {
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!app)
        throw std::logic_error("the test program's main makes the application (RunUiTests)");
    return *app;
}

// Turns the event loop for `ms` milliseconds, or until `done` holds.
inline bool Pump(int ms, const std::function<bool()>& done = {}) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (done && done())
            return true;
        QThread::msleep(2);
    }
    return done ? done() : true;
}

// A page a test controls: it counts what reaches it and may refuse to be left.
class ProbePage final : public TframeParentFrame {
public:
    explicit ProbePage(int index, bool scanPage = false)
        : TframeParentFrame(QString("frameProbe%1").arg(index), QString("Probe %1").arg(index)),
          Index(index), scanPage_(scanPage) {}
    bool CanLeave() override {
        ++CanLeaveAsked;
        return LeaveAllowed;
    }
    bool IsScanPage() const override { return scanPage_; }
    void ShowScannedCount(int count) override {
        LastCount = count;
        CountOnUiThread = QThread::currentThread() == qApp->thread();
    }
    void ScanFinished() override { ++Finished; }

    int Index;
    bool LeaveAllowed = true;
    int CanLeaveAsked = 0;
    int LastCount = -1;
    bool CountOnUiThread = false;
    int Finished = 0;

private:
    bool scanPage_;
};

class UiTest : public ::testing::Test {
protected:
    UiTest() : prompts_scope_(prompts_), notifier_scope_(notifier_) {
        App();
        static std::mt19937_64 rng(std::random_device{}());
        dir_ = std::filesystem::temp_directory_path() / ("lumivex-ui-" + std::to_string(rng()));
        std::string error;
        if (!platform::Machine::create(dir_, platform::MachineArch::Win64, error))
            ADD_FAILURE() << error;
    }
    ~UiTest() override {
        session_.reset();
        SetPageMaker(nullptr);
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }

    // Writes settings into the machine before the program starts.
    void WithSettings(const std::function<void(shell::TNVLXSettings&)>& write) {
        std::string error;
        auto machine = platform::Machine::open(dir_, platform::MachineOptions{}, error);
        ASSERT_TRUE(machine) << error;
        shell::TNVLXSettings settings;
        write(settings);
        ASSERT_TRUE(machine->flush());
    }

    void WriteFacts(const std::string& text) {
        std::filesystem::create_directories(dir_ / ".lumivex");
        std::ofstream(dir_ / ".lumivex" / "facts") << text;
    }

    StartOptions Options() const {
        StartOptions options;
        options.MachineDir = dir_;
        options.SplashMs = 0;
        return options;
    }

    // Starts the program; the main window is shown as the loop would show it.
    TfrmMain& StartMain(MainServices services = {}) {
        int exitCode = -1;
        session_ = LumivexSession::Start(Options(), exitCode, std::move(services));
        EXPECT_EQ(exitCode, 0);
        if (!session_)
            throw std::runtime_error("start-up refused");
        return session_->Main();
    }

    // Pages made by the factory are ProbePages, except About which stays the real one.
    void UseProbePages(bool scanPage = false) {
        SetPageMaker([this, scanPage](int index) -> std::unique_ptr<TframeParentFrame> {
            if (index == 6)
                throw std::runtime_error("no page");
            auto page = std::make_unique<ProbePage>(index, scanPage);
            made_.emplace_back(page.get());
            return page;
        });
    }

    std::shared_ptr<common::ScriptedPromptService> prompts_ =
        std::make_shared<common::ScriptedPromptService>();
    std::shared_ptr<common::RecordingNotifier> notifier_ =
        std::make_shared<common::RecordingNotifier>();
    common::ScopedPrompts prompts_scope_;
    common::ScopedNotifier notifier_scope_;
    std::filesystem::path dir_;
    std::unique_ptr<LumivexSession> session_;
    std::vector<QPointer<ProbePage>> made_;
};

} // namespace lx::ui::test
