#include "cli/Cli.h"
#include "cli/InterruptFlush.h"

#include <iostream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    lx::cli::installInterruptFlush();
    std::vector<std::string> args(argv + 1, argv + argc);
    lx::cli::Console io{std::cout, std::cerr, [](const std::string& question) {
                            return lx::cli::askOnTerminal(std::cout, question);
                        }};
    return lx::cli::runCli(args, io);
}
