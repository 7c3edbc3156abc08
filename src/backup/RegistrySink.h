#pragma once
// Applies what the registry text reader finds to the machine's registry.

#include "backup/RegFileParser.h"

namespace lx::platform {
class Registry;
}

namespace lx::backup {

class RegistrySink final : public RegFileSink {
public:
    // `view64`: every key goes to the 64-bit view, whatever its key line says. `textOrder`:
    // each value set is moved behind the key's other values, so that the values a text lists
    // for a key end in the text's order (a restored backup gives back the order it saved).
    explicit RegistrySink(bool view64 = false, bool textOrder = false);
    ~RegistrySink() override;
    RegistrySink(const RegistrySink&) = delete;
    RegistrySink& operator=(const RegistrySink&) = delete;

    LONG OpenKey(HKEY root, std::string_view subKey, bool view64) override;
    LONG DeleteKey(HKEY root, std::string_view subKey, bool view64) override;
    LONG SetValue(std::string_view name, DWORD type, std::string data) override;
    LONG DeleteValue(std::string_view name) override;

private:
    void close();

    platform::Registry& registry_;
    HKEY key_ = nullptr;
    bool view64_;
    bool textOrder_;
};

} // namespace lx::backup
