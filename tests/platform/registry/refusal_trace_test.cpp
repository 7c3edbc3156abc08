// The refusal trace: with LUMIVEX_REGISTRY_TRACE set, each refused call writes one line that
// says why; without it, nothing. The result codes are the same either way.

#include "RegistryTestUtil.h"
#include "platform/registry/RefusalTrace.h"

#include <cstdlib>
#include <functional>

namespace lx::platform::testing {
namespace {

class RefusalTrace : public RegistryTest {
protected:
    void TearDown() override {
        unsetenv(kRegistryTraceVariable);
        RegistryTest::TearDown();
    }
    // Runs `call` with the trace on (or off) and returns what it wrote to stderr.
    std::string traced(const std::function<LONG()>& call, LONG expected, bool on = true) {
        if (on)
            setenv(kRegistryTraceVariable, "1", 1);
        else
            unsetenv(kRegistryTraceVariable);
        ::testing::internal::CaptureStderr();
        const LONG rc = call();
        std::string out = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(rc, expected);
        return out;
    }
};

LONG setValue(HKEY key) {
    const char data[] = "x";
    return RegSetValueExA(key, "V", 0, REG_SZ, reinterpret_cast<const BYTE*>(data), sizeof data);
}

LONG queryValue(HKEY key, const char* name = "V") {
    return RegQueryValueExA(key, name, nullptr, nullptr, nullptr, nullptr);
}

TEST_F(RefusalTrace, EachRefusalSaysWhichCallAndWhy) {
    HKEY full = create(HKEY_CURRENT_USER, "Software\\Traced");
    setString(full, "V", "x");
    HKEY readOnly = nullptr;
    ASSERT_EQ(open(HKEY_CURRENT_USER, "Software\\Traced", KEY_QUERY_VALUE, &readOnly),
              ERROR_SUCCESS);
    HKEY doomed = create(HKEY_CURRENT_USER, "Software\\Doomed");
    create(HKEY_CURRENT_USER, "Software\\Locked");
    {
        RegKey& locked = treeKey("User\\S-1-5-21-0-0-0-1000\\Software\\Locked");
        auto lock = reg->lockForWriting();
        locked.grantedAccess = KEY_READ;
    }

    const struct Case {
        const char* what;
        std::function<LONG()> call;
        LONG expected;
        std::string line;
    } cases[] = {
        {"missing right", [&] { return setValue(readOnly); }, ERROR_ACCESS_DENIED,
         "lumivex registry: RegSetValueEx refused (ERROR_ACCESS_DENIED): the handle lacks rights "
         "0x2 (asked 0x2, holds 0x1)\n"},
        {"open asks for more than the key grants",
         [&] {
             HKEY h = nullptr;
             return open(HKEY_CURRENT_USER, "Software\\Locked", KEY_SET_VALUE, &h);
         },
         ERROR_ACCESS_DENIED,
         "lumivex registry: RegOpenKeyEx refused (ERROR_ACCESS_DENIED): the handle lacks rights "
         "0x2 (asked 0x2, holds 0x20019)\n"},
        {"deleted key",
         [&] {
             EXPECT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\Doomed"), ERROR_SUCCESS);
             return queryValue(doomed);
         },
         ERROR_KEY_DELETED,
         "lumivex registry: RegQueryValueEx refused (ERROR_KEY_DELETED): the key was deleted\n"},
        {"root key", [&] { return RegDeleteKeyA(HKEY_CURRENT_USER, ""); }, ERROR_ACCESS_DENIED,
         "lumivex registry: RegDeleteKey refused (ERROR_ACCESS_DENIED): a root key cannot be "
         "deleted\n"},
        {"read-only registry",
         [&] {
             reg->setReadOnly(true);
             const LONG rc = setValue(full);
             reg->setReadOnly(false);
             return rc;
         },
         ERROR_ACCESS_DENIED,
         "lumivex registry: RegSetValueEx refused (ERROR_ACCESS_DENIED): the registry is open "
         "read-only\n"},
        // A missing value is an answer, not a refusal.
        {"missing value", [&] { return queryValue(full, "Absent"); }, ERROR_FILE_NOT_FOUND, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(traced(c.call, c.expected), c.line) << c.what;
}

TEST_F(RefusalTrace, ClosedHandleIsNamedAsSuch) {
    HKEY h = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Closed", 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, &h, nullptr),
              ERROR_SUCCESS);
    ASSERT_EQ(RegCloseKey(h), ERROR_SUCCESS);
    EXPECT_NE(traced([&] { return queryValue(h); }, ERROR_INVALID_HANDLE)
                  .find("RegQueryValueEx refused (ERROR_INVALID_HANDLE): no such handle"),
              std::string::npos);
}

TEST_F(RefusalTrace, SilentUnlessTheVariableIsSet) {
    HKEY key = create(HKEY_CURRENT_USER, "Software\\Quiet");
    HKEY readOnly = nullptr;
    ASSERT_EQ(open(HKEY_CURRENT_USER, "Software\\Quiet", KEY_QUERY_VALUE, &readOnly),
              ERROR_SUCCESS);
    EXPECT_EQ(traced([&] { return setValue(readOnly); }, ERROR_ACCESS_DENIED, false), "");
    setenv(kRegistryTraceVariable, "0", 1);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(setValue(readOnly), ERROR_ACCESS_DENIED);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(setValue(key), ERROR_SUCCESS);
}

} // namespace
} // namespace lx::platform::testing
