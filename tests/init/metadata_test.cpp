// Application metadata: the seven keys, their fallbacks and the hints that override them.
#include <gtest/gtest.h>

#include "VYN.h"

namespace {

// Pins down how a metadata key is resolved when it is unset, empty, stored, overridden by a hint
// or unknown. Values go in through the metadata setters and come back through
// VYN_GetAppMetadataProperty, while some cases look straight into the global property group to see
// what was really stored. None of the cases calls VYN_Init, so main is not marked ready here.
// Stored values and hints are process-wide, and the VYN_Quit after each case keeps them from
// leaking into the next.
class Metadata : public ::testing::Test {
protected:
    void TearDown() override { VYN_Quit(); }
};

TEST_F(Metadata, UnsetKeysGiveTheirFallbacks)
{
    const struct {
        const char *key;
        const char *expected;
    } cases[] = {
        // No Java host: no package name, so the generic name.
        { VYN_PROP_APP_METADATA_NAME_STRING, "VYN Application" },
        { VYN_PROP_APP_METADATA_VERSION_STRING, nullptr },
        { VYN_PROP_APP_METADATA_IDENTIFIER_STRING, nullptr },
        { VYN_PROP_APP_METADATA_CREATOR_STRING, nullptr },
        { VYN_PROP_APP_METADATA_COPYRIGHT_STRING, nullptr },
        { VYN_PROP_APP_METADATA_URL_STRING, nullptr },
        { VYN_PROP_APP_METADATA_TYPE_STRING, "application" },
    };
    for (const auto &c : cases) {
        const char *value = VYN_GetAppMetadataProperty(c.key);
        if (c.expected) {
            EXPECT_STREQ(value, c.expected) << c.key;
        } else {
            EXPECT_EQ(value, nullptr) << c.key;
        }
    }
}

TEST_F(Metadata, EmptyValuesFallBackOnlyWhereAFallbackExists)
{
    const struct {
        const char *key;
        const char *expected;
    } cases[] = {
        { VYN_PROP_APP_METADATA_NAME_STRING, "VYN Application" },
        { VYN_PROP_APP_METADATA_VERSION_STRING, "" },
        { VYN_PROP_APP_METADATA_IDENTIFIER_STRING, "" },
        { VYN_PROP_APP_METADATA_URL_STRING, "" },
        { VYN_PROP_APP_METADATA_TYPE_STRING, "application" },
    };
    for (const auto &c : cases) {
        // An empty string is stored and does not act as a removal: version, identifier and URL
        // read back as "" where an unset key gives nullptr. Name and type treat empty like unset
        // and return their fallback.
        ASSERT_TRUE(VYN_SetAppMetadataProperty(c.key, ""));
        EXPECT_STREQ(VYN_GetAppMetadataProperty(c.key), c.expected) << c.key;
    }
}

TEST_F(Metadata, StoredValuesAreReturnedAndNullRemovesThem)
{
    ASSERT_TRUE(VYN_SetAppMetadata("Demo", "1.0", "org.example.demo"));
    EXPECT_STREQ(VYN_GetAppMetadataProperty(VYN_PROP_APP_METADATA_NAME_STRING), "Demo");
    EXPECT_STREQ(VYN_GetAppMetadataProperty(VYN_PROP_APP_METADATA_VERSION_STRING), "1.0");
    EXPECT_STREQ(VYN_GetAppMetadataProperty(VYN_PROP_APP_METADATA_IDENTIFIER_STRING), "org.example.demo");
    // Reads the property by its literal name, past the metadata getter, which fixes both the place
    // of storage and the spelling of the key.
    EXPECT_STREQ(VYN_GetStringProperty(VYN_GetGlobalProperties(), "VYN.app.metadata.name", nullptr), "Demo")
        << "kept in the global group";

    ASSERT_TRUE(VYN_SetAppMetadataProperty(VYN_PROP_APP_METADATA_TYPE_STRING, "game"));
    EXPECT_STREQ(VYN_GetAppMetadataProperty(VYN_PROP_APP_METADATA_TYPE_STRING), "game");

    ASSERT_TRUE(VYN_SetAppMetadata(nullptr, nullptr, nullptr));
    EXPECT_STREQ(VYN_GetAppMetadataProperty(VYN_PROP_APP_METADATA_NAME_STRING), "VYN Application");
    EXPECT_EQ(VYN_GetAppMetadataProperty(VYN_PROP_APP_METADATA_VERSION_STRING), nullptr);
    // Asks the group itself, because a null from the getter would not tell a deleted property from
    // one that is present without a value.
    EXPECT_FALSE(VYN_HasProperty(VYN_GetGlobalProperties(), "VYN.app.metadata.identifier"));
}

TEST_F(Metadata, HintsTakePrecedenceOverNameAndIdentifier)
{
    // Both values are stored first so that the empty hints further down have something to uncover.
    ASSERT_TRUE(VYN_SetAppMetadata("Demo", nullptr, "org.example.demo"));
    ASSERT_TRUE(VYN_SetHint("VYN_APP_NAME", "Hinted"));
    ASSERT_TRUE(VYN_SetHint("VYN_APP_ID", "org.example.hinted"));
    // The name resolves in the order non-empty hint, stored value, generic fallback; here "Hinted"
    // hides "Demo" without overwriting it, as the later return of "Demo" shows.
    EXPECT_STREQ(VYN_GetAppMetadataProperty(VYN_PROP_APP_METADATA_NAME_STRING), "Hinted");
    EXPECT_STREQ(VYN_GetAppMetadataProperty(VYN_PROP_APP_METADATA_IDENTIFIER_STRING), "org.example.hinted");

    // An empty hint does not count.
    ASSERT_TRUE(VYN_SetHint("VYN_APP_NAME", ""));
    ASSERT_TRUE(VYN_SetHint("VYN_APP_ID", ""));
    EXPECT_STREQ(VYN_GetAppMetadataProperty(VYN_PROP_APP_METADATA_NAME_STRING), "Demo");
    EXPECT_STREQ(VYN_GetAppMetadataProperty(VYN_PROP_APP_METADATA_IDENTIFIER_STRING), "org.example.demo");

    // The name hint also stands in for a name that was never set.
    ASSERT_TRUE(VYN_SetAppMetadataProperty(VYN_PROP_APP_METADATA_NAME_STRING, nullptr));
    ASSERT_TRUE(VYN_SetHint("VYN_APP_NAME", "Hinted"));
    EXPECT_STREQ(VYN_GetAppMetadataProperty(VYN_PROP_APP_METADATA_NAME_STRING), "Hinted");
}

TEST_F(Metadata, KeysOutsideTheSevenAreRefused)
{
    // Near misses show that the whole key is compared, case included: the bare prefix, one letter
    // too many, a lower-case "vyn", and a key from another property family.
    const char *const bad[] = { nullptr, "", "VYN.app.metadata", "VYN.app.metadata.names", "vyn.app.metadata.name",
                                "VYN.window.create.width" };
    for (const char *key : bad) {
        // Setter and getter report the same message, so the error is cleared before each call;
        // otherwise the setter's text could satisfy the getter's check.
        VYN_ClearError();
        EXPECT_FALSE(VYN_SetAppMetadataProperty(key, "x")) << (key ? key : "(null)");
        EXPECT_STREQ(VYN_GetError(), "Parameter 'name' is invalid");
        VYN_ClearError();
        EXPECT_EQ(VYN_GetAppMetadataProperty(key), nullptr);
        EXPECT_STREQ(VYN_GetError(), "Parameter 'name' is invalid");
        if (key && *key) {
            EXPECT_FALSE(VYN_HasProperty(VYN_GetGlobalProperties(), key)) << "stored nothing";
        }
    }
}

TEST_F(Metadata, MetadataIsLostAtQuit)
{
    ASSERT_TRUE(VYN_SetAppMetadata("Demo", "1.0", nullptr));
    // TearDown quits once more after this, so the case relies on VYN_Quit being callable twice in
    // a row.
    VYN_Quit();
    EXPECT_STREQ(VYN_GetAppMetadataProperty(VYN_PROP_APP_METADATA_NAME_STRING), "VYN Application");
    EXPECT_EQ(VYN_GetAppMetadataProperty(VYN_PROP_APP_METADATA_VERSION_STRING), nullptr);
}

} // namespace
