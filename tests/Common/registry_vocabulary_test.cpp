// The one table of root names and the one of value type names, with the rules callers choose.

#include "Common/RegTypeNames.h"
#include "Common/RootKeys.h"

#include <gtest/gtest.h>

namespace lx::common {
namespace {

TEST(RegistryVocabulary, RootNamesByMatchRuleAndRootSet) {
    const struct Case {
        const char* name;
        RootMatch match;
        RootSet set;
        HKEY expected;
    } cases[] = {
        {"HKEY_LOCAL_MACHINE", RootMatch::Exact, RootSet::Five, HKEY_LOCAL_MACHINE},
        {"hkey_local_machine", RootMatch::Exact, RootSet::Five, nullptr},
        {"hkey_local_machine", RootMatch::AnyCase, RootSet::Five, HKEY_LOCAL_MACHINE},
        {"HKLM", RootMatch::AnyCase, RootSet::Five, nullptr},
        {"hklm", RootMatch::AnyCaseOrShort, RootSet::Five, HKEY_LOCAL_MACHINE},
        {"HKCR", RootMatch::AnyCaseOrShort, RootSet::Five, HKEY_CLASSES_ROOT},
        {"HKU", RootMatch::AnyCaseOrShort, RootSet::Five, HKEY_USERS},
        {"HKCC", RootMatch::AnyCaseOrShort, RootSet::Five, HKEY_CURRENT_CONFIG},
        {"hkcu", RootMatch::AnyCaseOrShort, RootSet::Five, HKEY_CURRENT_USER},
        // Export files may name the two roots nothing else serves.
        {"HKEY_DYN_DATA", RootMatch::AnyCase, RootSet::Five, nullptr},
        {"hkey_dyn_data", RootMatch::AnyCase, RootSet::WithExportOnly, HKEY_DYN_DATA},
        {"HKEY_PERFORMANCE_DATA", RootMatch::AnyCase, RootSet::WithExportOnly,
         HKEY_PERFORMANCE_DATA},
        {"", RootMatch::AnyCaseOrShort, RootSet::WithExportOnly, nullptr},
        {"HKEY_USERS\\", RootMatch::AnyCase, RootSet::Five, nullptr},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RootKeyFromName(c.name, c.match, c.set), c.expected) << c.name;

    EXPECT_EQ(RootKeyName(HKEY_CURRENT_CONFIG), "HKEY_CURRENT_CONFIG");
    EXPECT_EQ(RootKeyName(HKEY_DYN_DATA), "");
    EXPECT_EQ(RootKeyName(HKEY_DYN_DATA, RootSet::WithExportOnly), "HKEY_DYN_DATA");
    EXPECT_EQ(RootKeyName(predefinedKey(0x80000007u), RootSet::WithExportOnly), "");
}

TEST(RegistryVocabulary, TypeNamesRoundTripAndUnknownTypesHaveNone) {
    for (DWORD type = 0; type <= REG_QWORD; ++type) {
        const std::string_view name = RegTypeName(type);
        ASSERT_FALSE(name.empty()) << type;
        EXPECT_EQ(RegTypeFromName(name), type) << name;
    }
    EXPECT_EQ(RegTypeName(REG_MULTI_SZ), "REG_MULTI_SZ");
    EXPECT_EQ(RegTypeName(12), "");
    EXPECT_EQ(RegTypeFromName("reg_expand_sz"), REG_EXPAND_SZ);
    EXPECT_EQ(RegTypeFromName("REG_SZX"), std::nullopt);
}

} // namespace
} // namespace lx::common
