#pragma once
// Where a command writes and how it asks: the terminal in the program, strings in the tests.

#include <functional>
#include <ostream>
#include <string>

namespace lx::cli {

struct Console {
    std::ostream& out;
    std::ostream& err;
    // Asks a yes/no question; true for yes.
    std::function<bool(const std::string& question)> confirm;
};

// A yes/no question answered on standard input ("Yes"/"Y", any case); no input means no.
bool askOnTerminal(std::ostream& out, const std::string& question);

} // namespace lx::cli
