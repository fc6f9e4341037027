#include "settings/instance_name.h"
#include "settings/registry_settings.h"

#include <gtest/gtest.h>

namespace cassivo {
namespace {

TEST(InstanceName, OneNamePerSettingsKeyWhateverItsCase) {
    const std::wstring name = InstanceName(kSettingsKeyPath);
    EXPECT_EQ(name, L"Local\\Cassivo:software/orvanesystems/cassivo/100");
    // The registry opens the same key for both spellings.
    EXPECT_EQ(InstanceName(L"Software\\OrvaneSystems\\CASSIVO\\100"), name);
    // A harness with a key of its own runs beside the installed program.
    EXPECT_NE(InstanceName(L"SOFTWARE\\OrvaneSystems\\Cassivo\\Test"), name);
}

} // namespace
} // namespace cassivo
