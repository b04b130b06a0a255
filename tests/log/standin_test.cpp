// The host stand-ins for liblog and system properties.
#include <android/log.h>
#include <sys/system_properties.h>
#include <vyn_standin/log_capture.h>
#include <vyn_standin/property_control.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "log_test_support.h"

namespace {

using vyn_test::StderrRedirect;

// Returns the text of one record, or "<missing>" if the index holds none, so that a missing record
// can't pass for an empty one. A missing record leaves *tag unchanged.
std::string EntryText(int index, int *prio = nullptr, std::string *tag = nullptr)
{
    char tag_buffer[VYN_STANDIN_LOG_TAG_MAX];
    char text[VYN_STANDIN_LOG_TEXT_MAX];
    if (!vyn_standin_log_entry(index, prio, tag_buffer, sizeof(tag_buffer), text, sizeof(text))) {
        return "<missing>";
    }
    if (tag) {
        *tag = tag_buffer;
    }
    return text;
}

TEST(StandinLog, RecordsWritesAndPrints)
{
    vyn_standin_log_clear();
    EXPECT_EQ(__android_log_write(ANDROID_LOG_WARN, "tag", "text"), 1);
    EXPECT_GT(__android_log_print(ANDROID_LOG_DEBUG, "fmt", "%s=%d", "x", 5), 0);
    // Null tag and text are accepted. The record then holds an empty tag and the text "(null)".
    EXPECT_GT(__android_log_write(ANDROID_LOG_INFO, nullptr, nullptr), 0);
    ASSERT_EQ(vyn_standin_log_count(), 3);

    int prio = 0;
    std::string tag;
    EXPECT_EQ(EntryText(0, &prio, &tag), "text");
    EXPECT_EQ(prio, ANDROID_LOG_WARN);
    EXPECT_EQ(tag, "tag");
    EXPECT_EQ(EntryText(1, &prio, &tag), "x=5");
    EXPECT_EQ(prio, ANDROID_LOG_DEBUG);
    EXPECT_EQ(tag, "fmt");
    EXPECT_EQ(EntryText(2, &prio, &tag), "(null)");
    EXPECT_EQ(tag, "");
    // 3 is one past the last record and -1 lies before the first. Both return 0, with no output
    // buffers needed.
    EXPECT_EQ(vyn_standin_log_entry(3, nullptr, nullptr, 0, nullptr, 0), 0);
    EXPECT_EQ(vyn_standin_log_entry(-1, nullptr, nullptr, 0, nullptr, 0), 0);

    vyn_standin_log_clear();
    EXPECT_EQ(vyn_standin_log_count(), 0);
}

TEST(StandinLog, KeepsTheNewestRecordsAndCutsLongTexts)
{
    vyn_standin_log_clear();
    // 44 more than fit, so records 0 to 43 are pushed out and index 0 must read "44".
    const int total = VYN_STANDIN_LOG_CAPACITY + 44;
    for (int i = 0; i < total; ++i) {
        __android_log_print(ANDROID_LOG_INFO, "ring", "%d", i);
    }
    ASSERT_EQ(vyn_standin_log_count(), VYN_STANDIN_LOG_CAPACITY);
    EXPECT_EQ(EntryText(0), "44");
    EXPECT_EQ(EntryText(VYN_STANDIN_LOG_CAPACITY - 1), std::to_string(total - 1));

    vyn_standin_log_clear();
    const std::string huge(VYN_STANDIN_LOG_TEXT_MAX + 100, 'h');
    __android_log_write(ANDROID_LOG_INFO, "big", huge.c_str());
    // One character less than the limit, which leaves room for the terminator.
    EXPECT_EQ(EntryText(0), huge.substr(0, VYN_STANDIN_LOG_TEXT_MAX - 1));

    // Small caller buffers get a terminated prefix.
    char small[4];
    ASSERT_EQ(vyn_standin_log_entry(0, nullptr, nullptr, 0, small, sizeof(small)), 1);
    // Four bytes hold three characters and the terminator.
    EXPECT_STREQ(small, "hhh");
    vyn_standin_log_clear();
}

TEST(StandinLog, EchoesOnlyWhenAsked)
{
    unsetenv("VYN_STANDIN_LOG_ECHO");
    {
        // The inner scope gives standard error back before the next step starts.
        StderrRedirect err;
        __android_log_write(ANDROID_LOG_ERROR, "quiet", "nothing on stderr");
        EXPECT_EQ(err.Text(), "");
    }
    // Set after a write has already happened, so a setting remembered from that first write would
    // fail the check below.
    setenv("VYN_STANDIN_LOG_ECHO", "1", 1);
    {
        StderrRedirect err;
        __android_log_write(ANDROID_LOG_ERROR, "loud", "echoed");
        EXPECT_EQ(err.Text(), "E/loud: echoed\n");
    }
    unsetenv("VYN_STANDIN_LOG_ECHO");
    vyn_standin_log_clear();
}

TEST(StandinProperties, SetterEnvironmentAndLimits)
{
    vyn_standin_clear_properties();
    char value[PROP_VALUE_MAX];

    // The buffer is uninitialised here, so the next check proves that an unset property still
    // writes an empty string.
    EXPECT_EQ(__system_property_get("ro.vyn.unset", value), 0);
    EXPECT_STREQ(value, "");

    ASSERT_EQ(vyn_standin_set_property("ro.build.version.sdk", "34"), 1);
    // The return value is the length of the value without its terminator, hence 2 for "34".
    EXPECT_EQ(__system_property_get("ro.build.version.sdk", value), 2);
    EXPECT_STREQ(value, "34");

    // The variable is the prefix followed by the property name with its dots turned into
    // underscores.
    setenv("VYN_STANDIN_PROP_ro_vyn_from_env", "environment", 1);
    EXPECT_EQ(__system_property_get("ro.vyn.from_env", value), 11);
    EXPECT_STREQ(value, "environment");
    // A value set by the test wins over the environment; unsetting it uncovers it again.
    ASSERT_EQ(vyn_standin_set_property("ro.vyn.from_env", "setter"), 1);
    EXPECT_EQ(__system_property_get("ro.vyn.from_env", value), 6);
    EXPECT_STREQ(value, "setter");
    // A null value removes the test's own setting instead of storing an empty one.
    ASSERT_EQ(vyn_standin_set_property("ro.vyn.from_env", nullptr), 1);
    // The comma operator makes the read happen first and then compares the buffer it filled.
    EXPECT_STREQ((__system_property_get("ro.vyn.from_env", value), value), "environment");
    unsetenv("VYN_STANDIN_PROP_ro_vyn_from_env");

    const std::string long_value(200, 'v');
    ASSERT_EQ(vyn_standin_set_property("ro.vyn.long", long_value.c_str()), 1);
    // Of the 200 characters, only what fits before the terminator is kept, and the length returned
    // is that of the shortened value.
    EXPECT_EQ(__system_property_get("ro.vyn.long", value), PROP_VALUE_MAX - 1);
    EXPECT_EQ(std::string(value), long_value.substr(0, PROP_VALUE_MAX - 1));

    EXPECT_EQ(vyn_standin_set_property("", "x"), 0);
    EXPECT_EQ(vyn_standin_set_property(nullptr, "x"), 0);
    // The buffer still holds the long value, so the empty string below shows that a null name
    // clears it.
    EXPECT_EQ(__system_property_get(nullptr, value), 0);
    EXPECT_STREQ(value, "");

    vyn_standin_clear_properties();
    // "34" was stored near the top of the test and must be gone after the clear.
    EXPECT_EQ(__system_property_get("ro.build.version.sdk", value), 0);
}

} // namespace
