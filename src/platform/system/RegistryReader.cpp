#include "platform/system/RegistryReader.h"

#include "platform/text/Encoding.h"

namespace lx::platform {

namespace {

std::optional<StringValue> toString(const RegValue& v) {
    if (v.type() != REG_SZ && v.type() != REG_EXPAND_SZ)
        return std::nullopt;
    std::string text = text::utf16ToUtf8(text::bytesToUtf16(v.data()));
    if (const auto zero = text.find('\0'); zero != std::string::npos)
        text.resize(zero);
    return StringValue{std::string(v.name()), std::move(text), v.type() == REG_EXPAND_SZ};
}

class OpenedKey {
public:
    OpenedKey(Registry& registry, HKEY root, std::string_view key, bool native)
        : registry_(registry) {
        const REGSAM sam = KEY_READ | (native ? KEY_WOW64_64KEY : 0);
        if (registry_.openKey(root, key, 0, sam, &key_) != ERROR_SUCCESS)
            key_ = nullptr;
    }
    ~OpenedKey() {
        if (key_)
            registry_.closeKey(key_);
    }
    OpenedKey(const OpenedKey&) = delete;
    OpenedKey& operator=(const OpenedKey&) = delete;
    HKEY get() const { return key_; }

private:
    Registry& registry_;
    HKEY key_ = nullptr;
};

} // namespace

std::optional<StringValue> RegistryReader::string(HKEY root, std::string_view key,
                                                  std::string_view name, bool native) const {
    OpenedKey k(registry_, root, key, native);
    if (!k.get())
        return std::nullopt;
    std::optional<StringValue> result;
    registry_.queryValue(k.get(), name, [&](const RegValue& v) {
        result = toString(v);
        return ERROR_SUCCESS;
    });
    return result;
}

std::vector<StringValue> RegistryReader::strings(HKEY root, std::string_view key,
                                                 bool native) const {
    std::vector<StringValue> result;
    OpenedKey k(registry_, root, key, native);
    if (!k.get())
        return result;
    for (DWORD i = 0;; ++i) {
        const LONG rc = registry_.enumValue(k.get(), i, [&](const RegValue& v) {
            if (auto s = toString(v))
                result.push_back(std::move(*s));
            return ERROR_SUCCESS;
        });
        if (rc != ERROR_SUCCESS)
            break;
    }
    return result;
}

std::vector<std::string> RegistryReader::subKeys(HKEY root, std::string_view key,
                                                 bool native) const {
    std::vector<std::string> result;
    OpenedKey k(registry_, root, key, native);
    if (!k.get())
        return result;
    for (DWORD i = 0;; ++i) {
        const LONG rc = registry_.enumKey(k.get(), i, [&](std::string_view name, const RegKey&) {
            result.emplace_back(name);
            return ERROR_SUCCESS;
        });
        if (rc != ERROR_SUCCESS)
            break;
    }
    return result;
}

} // namespace lx::platform
