#include "cli/Console.h"

#include "platform/text/Encoding.h"

#include <iostream>

namespace lx::cli {

bool askOnTerminal(std::ostream& out, const std::string& question) {
    out << question << ' ' << std::flush;
    std::string line;
    if (!std::getline(std::cin, line))
        return false;
    std::string answer = text::asciiUpper(line);
    while (!answer.empty() && (answer.back() == '\r' || answer.back() == ' '))
        answer.pop_back();
    return answer == "Y" || answer == "YES";
}

} // namespace lx::cli
