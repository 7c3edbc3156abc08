#include "cli/MachineCommand.h"

#include "platform/demo/DemoMachine.h"

#include <charconv>
#include <optional>

namespace lx::cli {

namespace {

template <typename T> std::optional<T> number(const std::string& s) {
    T v{};
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc{} || end != s.data() + s.size())
        return std::nullopt;
    return v;
}

int create(const std::filesystem::path& dir, const platform::demo::DemoOptions& options,
           Console& io) {
    io.err << "Creating a " << options.arch << " demo machine in " << dir.string() << " ...\n";
    platform::demo::DemoResult result = platform::demo::createDemoMachine(dir, options);
    if (!result.ok) {
        io.err << "lumivex-cli: " << result.error << '\n';
        return 2;
    }
    io.out << "Created " << dir.string() << '\n';
    return 0;
}

} // namespace

int runMachineCommand(const std::vector<std::string>& args, Console& io) {
    if (args.size() < 2 || args[0] != "create") {
        io.err << "usage: lumivex-cli machine create DIR [--arch win64|win32] [--seed N] "
                  "[--scale N] [--force]\n";
        return 2;
    }
    platform::demo::DemoOptions options;
    for (size_t i = 2; i < args.size(); ++i) {
        const std::string& a = args[i];
        bool hasValue = i + 1 < args.size();
        if (a == "--force") {
            options.force = true;
        } else if (a == "--arch" && hasValue &&
                   (args[i + 1] == "win64" || args[i + 1] == "win32")) {
            options.arch = args[++i];
        } else if (a == "--seed" && hasValue && number<std::uint64_t>(args[i + 1])) {
            options.seed = *number<std::uint64_t>(args[++i]);
        } else if (a == "--scale" && hasValue && number<int>(args[i + 1]) &&
                   *number<int>(args[i + 1]) >= 1) {
            options.scale = *number<int>(args[++i]);
        } else {
            io.err << "lumivex-cli: machine create: bad option \"" << a << "\"\n";
            return 2;
        }
    }
    return create(args[1], options, io);
}

int createDefaultDemoMachine(const std::filesystem::path& dir, Console& io) {
    return create(dir, platform::demo::DemoOptions{}, io);
}

} // namespace lx::cli
