// Many database entries: each GUID resolves to its own entry however the entries share
// lookup slots, entries whose GUIDs fold to the same key stay apart, the first matching entry
// in insertion order still wins, and lookups stay right when the index cannot grow.
#include <cstdio>
#include <string>

#include "gamepad_test_driver.h"
#include "joystick/gamepad_internal.h"

namespace {

using gptest::GamepadTest;

std::string GUIDText(int i)
{
    char text[33];
    std::snprintf(text, sizeof(text), "03000000%02x%02x0000%02x%02x000000000000", unsigned(0x10 + i / 256) & 0xFF,
                  0x20u, unsigned(i % 256), 0x30u);
    return text;
}

std::string Line(int i)
{
    return GUIDText(i) + ",Pad " + std::to_string(i) + ",a:b" + std::to_string(i % 16) + ",";
}

std::string MappingFor(const std::string &guid)
{
    char *text = VYN_GetGamepadMappingForGUID(VYN_StringToGUID(guid.c_str()));
    std::string result = text ? text : "";
    VYN_free(text);
    return result;
}

int CountMappings()
{
    int count = 0;
    VYN_free(VYN_GetGamepadMappings(&count));
    return count;
}

void ExpectEveryEntryResolves(int n)
{
    for (int i = 0; i < n; ++i) {
        ASSERT_EQ(MappingFor(GUIDText(i)), Line(i) + "platform:Android,") << i;
    }
}

class MappingIndex : public GamepadTest {};

TEST_F(MappingIndex, ThousandsOfEntriesResolveAndUpdateInPlace)
{
    const int before = CountMappings();
    constexpr int kEntries = 3000;
    for (int i = 0; i < kEntries; ++i) {
        ASSERT_EQ(VYN_AddGamepadMapping(Line(i).c_str()), 1) << i;
    }
    ExpectEveryEntryResolves(kEntries);
    // Adding an existing GUID again updates its entry, wherever it sits.
    EXPECT_EQ(VYN_AddGamepadMapping((GUIDText(1234) + ",Renamed,x:b2,").c_str()), 0);
    EXPECT_EQ(MappingFor(GUIDText(1234)), GUIDText(1234) + ",Renamed,x:b2,platform:Android,");
    EXPECT_EQ(CountMappings(), before + kEntries);
    EXPECT_EQ(MappingFor("03000000ffff0000eeee000000000000"), "");
}

TEST_F(MappingIndex, GUIDsWithTheSameFoldedKeyStayApart)
{
    // These two GUIDs differ in their product and last bytes but fold to the same lookup key.
    const std::string a = "03000000341200007856000000000000";
    const std::string b = "0300000034121f847856000000000100";
    ASSERT_EQ(VYN_AddGamepadMapping((a + ",First,a:b0,").c_str()), 1);
    ASSERT_EQ(VYN_AddGamepadMapping((b + ",Second,a:b1,").c_str()), 1);
    EXPECT_EQ(MappingFor(a), a + ",First,a:b0,platform:Android,");
    EXPECT_EQ(MappingFor(b), b + ",Second,a:b1,platform:Android,");
    EXPECT_EQ(VYN_AddGamepadMapping((b + ",Second again,a:b2,").c_str()), 0);
    EXPECT_EQ(MappingFor(a), a + ",First,a:b0,platform:Android,");
}

TEST_F(MappingIndex, FirstEntryInInsertionOrderWinsWithoutVersion)
{
    // Same device in versions 1 and 2, with other entries added in between.
    const std::string v1 = "03000000341200007856000001000000";
    const std::string v2 = "03000000341200007856000002000000";
    ASSERT_EQ(VYN_AddGamepadMapping((v1 + ",Version 1,a:b0,").c_str()), 1);
    for (int i = 0; i < 300; ++i) {
        ASSERT_EQ(VYN_AddGamepadMapping(Line(i).c_str()), 1);
    }
    ASSERT_EQ(VYN_AddGamepadMapping((v2 + ",Version 2,a:b1,").c_str()), 1);
    VYN_LockJoysticks();
    const GamepadMappingItem *exact = VYN_FindGamepadMapping(VYN_StringToGUID(v2.c_str()), true, false);
    const GamepadMappingItem *any = VYN_FindGamepadMapping(
        VYN_StringToGUID("03000000341200007856000009000000"), false, false);
    ASSERT_NE(exact, nullptr);
    ASSERT_NE(any, nullptr);
    EXPECT_STREQ(exact->name, "Version 2");
    EXPECT_STREQ(any->name, "Version 1");
    VYN_UnlockJoysticks();
}

// Fails large zeroed allocations (the index's table), passes everything else through.
VYN_calloc_func g_real_calloc = nullptr;
void *VYNCALL RefuseLargeCalloc(size_t nmemb, size_t size)
{
    return nmemb * size >= 8192 ? nullptr : g_real_calloc(nmemb, size);
}

TEST_F(MappingIndex, LookupsStayRightWhenTheIndexCannotGrow)
{
    VYN_malloc_func m;
    VYN_realloc_func r;
    VYN_free_func f;
    VYN_GetMemoryFunctions(&m, &g_real_calloc, &r, &f);
    ASSERT_TRUE(VYN_SetMemoryFunctions(m, RefuseLargeCalloc, r, f));
    constexpr int kEntries = 600;
    int added = 0;
    for (int i = 0; i < kEntries; ++i) {
        added += VYN_AddGamepadMapping(Line(i).c_str());
    }
    VYN_SetMemoryFunctions(m, g_real_calloc, r, f);
    EXPECT_EQ(added, kEntries);
    ExpectEveryEntryResolves(kEntries);
    EXPECT_EQ(VYN_AddGamepadMapping((GUIDText(7) + ",Renamed,x:b2,").c_str()), 0);
    EXPECT_EQ(MappingFor(GUIDText(7)), GUIDText(7) + ",Renamed,x:b2,platform:Android,");
    // A reload rebuilds the database, and its index with it.
    VYN_ReloadGamepadMappings();
    EXPECT_EQ(MappingFor(GUIDText(7)), "");
    for (int i = 0; i < kEntries; ++i) {
        ASSERT_EQ(VYN_AddGamepadMapping(Line(i).c_str()), 1);
    }
    ExpectEveryEntryResolves(kEntries);
}

} // namespace
