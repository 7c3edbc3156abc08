#pragma once
// lumivex-cli run in the test's process on a machine folder: the command line's output, error
// output and exit code, and a fixture that makes a new win64 machine for each test.

#include "cli/Cli.h"
#include "cli/Console.h"
#include "platform/machine/Machine.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace lx::cli::test {

struct Outcome {
    int rc;
    std::string out;
    std::string err;
};

// `answer` answers every question the command asks; the questions are kept when asked for.
inline Outcome RunCli(const std::filesystem::path& machine, std::vector<std::string> args,
                      bool answer, std::vector<std::string>* questions = nullptr) {
    std::ostringstream out, err;
    Console io{out, err, [&](const std::string& q) {
                   if (questions)
                       questions->push_back(q);
                   return answer;
               }};
    args.insert(args.begin(), {"--machine", machine.string()});
    const int rc = runCli(args, io);
    return {rc, out.str(), err.str()};
}

class CliMachineTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "-" + info->name();
        std::replace(name.begin(), name.end(), '/', '_');
        dir_ = std::filesystem::temp_directory_path() /
               ("lumivex-" + std::to_string(::getpid()) + "-" + name);
        std::filesystem::remove_all(dir_);
        std::string error;
        ASSERT_TRUE(platform::Machine::create(dir_, platform::MachineArch::Win64, error)) << error;
    }
    void TearDown() override {
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }

    Outcome run(std::vector<std::string> args) { return run(std::move(args), answer_); }
    Outcome run(std::vector<std::string> args, bool answer) {
        return RunCli(dir_, std::move(args), answer, &questions_);
    }

    std::filesystem::path dir_;
    bool answer_ = false;                // what every question is answered, unless told
    std::vector<std::string> questions_; // what the commands asked, in order
};

} // namespace lx::cli::test
