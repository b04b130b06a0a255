// Device identity without any device: the GUID builder, the name builder, the joystick type
// rules and the sensor-fusion transform.
#include <cstring>
#include <string>

#include "fake_joystick_driver.h"

namespace {

// Checks the functions that give a joystick its identity, mostly by calling them with fixed input
// and comparing the result. GUIDs are built from ids, names and a signature, then read back byte
// by byte or through VYN_GetJoystickGUIDInfo. The same builder feeds the type tests, which read
// the type back out of the GUID. Names and the sensor transform are checked against tables of
// cases. Only the last test needs the joystick subsystem: it opens a fake device and passes
// readings through the transform to the event queue.
std::string Hex(const VYN_GUID &guid)
{
    char text[33];
    VYN_GUIDToString(guid, text, sizeof(text));
    return text;
}

TEST(JoystickGUID, VendorProductLayout)
{
    // Sixteen-bit fields are stored low byte first: vendor 0x057E becomes 0x7E, 0x05 in bytes 4
    // and 5, and product 0x2009 becomes 0x09, 0x20 in bytes 8 and 9. The name's CRC sits in bytes
    // 2 and 3.
    const VYN_GUID guid = VYN_CreateJoystickGUID(0x05, 0x057E, 0x2009, 0, nullptr, "Pro Controller", 0, 0);
    const uint16_t crc = VYN_crc16(0, "Pro Controller", 14);
    const uint8_t expected[16] = { 0x05, 0x00, uint8_t(crc), uint8_t(crc >> 8), 0x7E, 0x05, 0, 0,
                                   0x09, 0x20, 0, 0, 0, 0, 0, 0 };
    EXPECT_EQ(0, memcmp(guid.data, expected, 16)) << Hex(guid);
}

TEST(JoystickGUID, CRCCoversVendorAndProductNames)
{
    const VYN_GUID guid = VYN_CreateJoystickGUID(0x03, 1, 2, 3, "Acme", "Pad", 'h', 7);
    // Each call continues from the CRC before it, so the three calls equal one pass over "Acme
    // Pad", including the single space that joins the two names.
    uint16_t crc = VYN_crc16(0, "Acme", 4);
    crc = VYN_crc16(crc, " ", 1);
    crc = VYN_crc16(crc, "Pad", 3);
    uint16_t read_crc = 0, version = 0;
    VYN_GetJoystickGUIDInfo(guid, nullptr, nullptr, &version, &read_crc);
    EXPECT_EQ(read_crc, crc);
    EXPECT_EQ(version, 3);
    EXPECT_EQ(guid.data[14], 'h');
    EXPECT_EQ(guid.data[15], 7);
    // An empty vendor name leaves only the product in the CRC; no name at all gives 0.
    const VYN_GUID product_only = VYN_CreateJoystickGUID(0x03, 1, 2, 3, "", "Pad", 0, 0);
    VYN_GetJoystickGUIDInfo(product_only, nullptr, nullptr, nullptr, &read_crc);
    EXPECT_EQ(read_crc, VYN_crc16(0, "Pad", 3));
    const VYN_GUID nameless = VYN_CreateJoystickGUID(0x03, 1, 2, 3, nullptr, nullptr, 0, 0);
    VYN_GetJoystickGUIDInfo(nameless, nullptr, nullptr, nullptr, &read_crc);
    EXPECT_EQ(read_crc, 0);
}

TEST(JoystickGUID, WithoutVendorTheNameFillsTheIdentityBytes)
{
    const VYN_GUID guid = VYN_CreateJoystickGUID(0x05, 0, 0, 0, nullptr, "Gamepad", 0, 0);
    // Eight bytes cover the seven letters and their terminator, which fill bytes 4 to 11; the loop
    // then requires zeros up to byte 15.
    EXPECT_EQ(0, memcmp(&guid.data[4], "Gamepad", 8)) << Hex(guid);
    for (int i = 12; i < 16; ++i) {
        EXPECT_EQ(guid.data[i], 0) << i;
    }
    // Without a signature up to 11 characters fit; with one, 9 and the signature bytes stay.
    const VYN_GUID long_name = VYN_CreateJoystickGUID(0x05, 0, 0, 0, nullptr, "ABCDEFGHIJKLMNOP", 0, 0);
    // Twelve bytes are eleven characters and a terminator, exactly the room from byte 4 to byte
    // 15. In the signed case below, ten bytes end at byte 13, so bytes 14 and 15 stay free for the
    // signature and its data.
    EXPECT_EQ(0, memcmp(&long_name.data[4], "ABCDEFGHIJK", 12));
    const VYN_GUID signed_name = VYN_CreateJoystickGUID(0x05, 0, 0, 0, nullptr, "ABCDEFGHIJKLMNOP", 'v', 3);
    EXPECT_EQ(0, memcmp(&signed_name.data[4], "ABCDEFGHI", 10));
    EXPECT_EQ(signed_name.data[14], 'v');
    EXPECT_EQ(signed_name.data[15], 3);
}

// One set of arguments for VYN_CreateJoystickName and the name it must give. The ids matter only
// when there is no usable product name: non-zero ids are printed as four-digit hex ahead of the
// default name, and with both ids 0 the default is taken.
struct NameCase {
    uint16_t vendor, product;
    const char *vendor_name, *product_name, *default_name;
    const char *expected; // nullptr: no name
};

class JoystickName : public ::testing::TestWithParam<NameCase> {};

TEST_P(JoystickName, IsTidied)
{
    const NameCase &c = GetParam();
    char *name = VYN_CreateJoystickName(c.vendor, c.product, c.vendor_name, c.product_name, c.default_name);
    if (!c.expected) {
        EXPECT_EQ(name, nullptr);
    } else {
        // Stops the test here on null, so the string comparison below has a name to read.
        ASSERT_NE(name, nullptr);
        EXPECT_STREQ(name, c.expected);
    }
    // The caller owns the returned name. The row that expects no name passes null here.
    VYN_free(name);
}

// The HORl row expects the vendor to be dropped although its last letter differs from the
// product's, and the Zeroplus row expects the same when a dash, not a space, follows the vendor.
INSTANTIATE_TEST_SUITE_P(
    Cases, JoystickName,
    ::testing::Values(NameCase{ 1, 2, "  Acme", "  Pad  ", nullptr, "Acme Pad" },
                      NameCase{ 1, 2, nullptr, "Big   Pad   ", nullptr, "Big Pad" },
                      NameCase{ 1, 2, "", "Pad", nullptr, "Pad" },
                      NameCase{ 0x1234, 0x00AB, nullptr, nullptr, "Default", "0x1234/0x00ab" },
                      NameCase{ 0, 0, nullptr, "", "Fallback", "Fallback" },
                      NameCase{ 0, 0, nullptr, nullptr, nullptr, nullptr },
                      // The vendor repeated at the start of the product is said once.
                      NameCase{ 1, 2, "Logitech", "Logitech Dual Action", nullptr, "Logitech Dual Action" },
                      NameCase{ 1, 2, "HORI", "HORI Pad", nullptr, "HORI Pad" },
                      NameCase{ 1, 2, "HORI", "HORl Pad", nullptr, "HORl Pad" },
                      NameCase{ 1, 2, "Zeroplus", "Zeroplus-Pad", nullptr, "Zeroplus-Pad" },
                      // The first position that repeats the start decides, even when it
                      // removes nothing.
                      NameCase{ 1, 2, nullptr, "Xbox Xbox", nullptr, "Xbox Xbox" },
                      NameCase{ 1, 2, nullptr, "Pad Pad", nullptr, "Pad" }));

TEST(JoystickType, FromTheGUIDSignature)
{
    // The last argument ends up in byte 15 and is read according to the signature letter in byte
    // 14. Under 'x', 19 still gives a type while 20 gives unknown, and the letter 'm' gives
    // unknown here.
    EXPECT_EQ(VYN_GetJoystickGUIDType(VYN_CreateJoystickGUID(0xFF, 1, 2, 0, nullptr, "v", 'v', 9)),
              VYN_JOYSTICK_TYPE_THROTTLE);
    EXPECT_EQ(VYN_GetJoystickGUIDType(VYN_CreateJoystickGUID(0x03, 1, 2, 0, nullptr, "g", 'g', 5)),
              VYN_JOYSTICK_TYPE_DANCE_PAD);
    EXPECT_EQ(VYN_GetJoystickGUIDType(VYN_CreateJoystickGUID(0x03, 1, 2, 0, nullptr, "x", 'x', 2)),
              VYN_JOYSTICK_TYPE_WHEEL);
    EXPECT_EQ(VYN_GetJoystickGUIDType(VYN_CreateJoystickGUID(0x03, 1, 2, 0, nullptr, "x", 'x', 19)),
              VYN_JOYSTICK_TYPE_ARCADE_PAD);
    EXPECT_EQ(VYN_GetJoystickGUIDType(VYN_CreateJoystickGUID(0x03, 1, 2, 0, nullptr, "x", 'x', 20)),
              VYN_JOYSTICK_TYPE_UNKNOWN);
    EXPECT_EQ(VYN_GetJoystickGUIDType(VYN_CreateJoystickGUID(0x03, 1, 2, 0, nullptr, "m", 'm', 1)),
              VYN_JOYSTICK_TYPE_UNKNOWN);
}

struct TransformCase {
    bool landscape;
    bool negate;
    float in[3];
    float out[3];
};

TEST(SensorFusion, TransformFollowsTheNaturalOrientation)
{
    // With landscape set, (x, y, z) becomes (x, z, -y); without it, (-y, z, -x), so 1, 2, 3 gives
    // -2, 3, -1. Negating flips the sign of all three results. The inputs differ from each other
    // so that a swapped axis shows up.
    const TransformCase cases[] = {
        { true, false, { 1, 2, 3 }, { 1, 3, -2 } },
        { false, false, { 1, 2, 3 }, { -2, 3, -1 } },
        { true, true, { 1, 2, 3 }, { -1, -3, 2 } },
    };
    for (const TransformCase &c : cases) {
        float m[3][3];
        VYN_GetJoystickSensorTransform(c.landscape, c.negate, m);
        for (int i = 0; i < 3; ++i) {
            // Row i of the matrix is multiplied with the input as a column. Reading the matrix by
            // columns instead would turn the first case into 1, -3, 2.
            const float value = m[i][0] * c.in[0] + m[i][1] * c.in[1] + m[i][2] * c.in[2];
            EXPECT_FLOAT_EQ(value, c.out[i]) << c.landscape << c.negate << i;
        }
    }
}

using FusedSensors = fake::DriverTest;

TEST_F(FusedSensors, SystemReadingsReachTheJoystickTransformed)
{
    // The last argument asks for one accelerometer, without which there would be no sensors[0] to
    // enable below.
    const VYN_JoystickID id = fake::AddDevice("Pad", 0, 1, 0, 'h', -1, 1);
    VYN_Joystick *joystick = VYN_OpenJoystick(id);
    ASSERT_NE(joystick, nullptr);
    fake::Drain();
    VYN_LockJoysticks();
    joystick->accel_sensor = 77; // as if fused with system sensor 77
    joystick->sensors[0].enabled = true;
    VYN_GetJoystickSensorTransform(false, false, joystick->sensor_transform);
    VYN_UnlockJoysticks();
    const float reading[3] = { 1, 2, 3 };
    // Sensor 78 is not the one set on the joystick, so its reading must produce no event; the same
    // reading from 77 must arrive transformed.
    VYN_JoystickFusedSensorUpdated(78, VYN_JOYSTICK_SENSOR_ACCEL, 5, reading, 3);
    EXPECT_TRUE(fake::Drain().empty());
    VYN_JoystickFusedSensorUpdated(77, VYN_JOYSTICK_SENSOR_ACCEL, 5, reading, 3);
    auto events = fake::Drain();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_FLOAT_EQ(events[0].gsensor.data[0], -2);
    EXPECT_FLOAT_EQ(events[0].gsensor.data[1], 3);
    EXPECT_FLOAT_EQ(events[0].gsensor.data[2], -1);
    // The sensor id was set by hand, so it is cleared by hand before the fixture tears down.
    joystick->accel_sensor = 0;
}

} // namespace
