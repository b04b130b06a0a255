// Device GUIDs. 16 bytes, multi-byte fields little-endian:
//   0-1 bus (0x03 USB, 0x05 Bluetooth, 0xFF virtual), 2-3 CRC-16 of the name (0: none),
//   4-5 vendor, 6-7 zero, 8-9 product, 10-11 zero, 12-13 version,
//   14 driver signature ('h' HID, 'v' virtual, ...), 15 driver data.
// Without a vendor id, bytes 4 onward hold the product name instead (NUL-terminated, up to
// byte 15, or up to byte 13 when a signature keeps bytes 14 and 15).
#include "VYN_internal.h"

#include "joystick/joystick_internal.h"

namespace {

// Packs device identity into a GUID and reads it back, one byte at a time, so the layout is the
// same on machines of either byte order. VYN_CreateJoystickGUID chooses between an id layout and a
// name layout by whether a vendor is given. No flag records that choice: readers infer it through
// VYN_IsJoystickGUIDStandard from the bus and the two zero fields.
uint16_t Read16(const VYN_GUID &guid, int offset)
{
    return uint16_t(guid.data[offset] | (guid.data[offset + 1] << 8));
}

void Write16(VYN_GUID &guid, int offset, uint16_t value)
{
    guid.data[offset] = uint8_t(value & 0xFF);
    guid.data[offset + 1] = uint8_t(value >> 8);
}

uint16_t NameCRC(const char *vendor_name, const char *product_name)
{
    // Feeding the pieces in turn gives the CRC of the joined text: "A" and "Pad" count as "A Pad".
    // Without a vendor name only the product name counts.
    if (vendor_name && *vendor_name && product_name && *product_name) {
        uint16_t crc = VYN_crc16(0, vendor_name, VYN_strlen(vendor_name));
        crc = VYN_crc16(crc, " ", 1);
        return VYN_crc16(crc, product_name, VYN_strlen(product_name));
    }
    if (product_name) {
        return VYN_crc16(0, product_name, VYN_strlen(product_name));
    }
    return 0;
}

bool BusInRange(uint16_t bus)
{
    return bus < 0x20 || bus == 0xFF;
}

} // namespace

VYN_GUID VYN_CreateJoystickGUID(uint16_t bus, uint16_t vendor, uint16_t product, uint16_t version,
                                const char *vendor_name, const char *product_name, uint8_t driver_signature,
                                uint8_t driver_data)
{
    VYN_GUID guid;
    VYN_zero(guid);
    Write16(guid, 0, bus);
    Write16(guid, 2, NameCRC(vendor_name, product_name));
    // With vendor 0 the product and version arguments are dropped, since the name takes their
    // bytes.
    if (vendor) {
        Write16(guid, 4, vendor);
        Write16(guid, 8, product);
        Write16(guid, 12, version);
        guid.data[14] = driver_signature;
        guid.data[15] = driver_data;
    } else {
        // Sizes include the NUL, so 11 characters fit, or 9 beside a signature: "Arcade Stick"
        // becomes "Arcade Stic" or "Arcade St". The CRC above still covers the full name.
        size_t available = 12;
        if (driver_signature) {
            available = 10;
            guid.data[14] = driver_signature;
            guid.data[15] = driver_data;
        }
        if (product_name) {
            VYN_strlcpy(reinterpret_cast<char *>(&guid.data[4]), product_name, available);
        }
    }
    return guid;
}

VYN_GUID VYN_CreateJoystickGUIDForName(const char *name)
{
    // Vendor 0 selects the name layout, and signature 0 leaves the name all 12 bytes.
    return VYN_CreateJoystickGUID(0 /* unknown bus */, 0, 0, 0, nullptr, name, 0, 0);
}

void VYN_SetJoystickGUIDVendor(VYN_GUID *guid, uint16_t vendor)
{
    // Expects the id layout; in the name layout these bytes hold the start of the name. The CRC is
    // left as it was.
    Write16(*guid, 4, vendor);
}

void VYN_SetJoystickGUIDProduct(VYN_GUID *guid, uint16_t product)
{
    Write16(*guid, 8, product);
}

void VYN_SetJoystickGUIDVersion(VYN_GUID *guid, uint16_t version)
{
    Write16(*guid, 12, version);
}

void VYN_SetJoystickGUIDCRC(VYN_GUID *guid, uint16_t crc)
{
    Write16(*guid, 2, crc);
}

bool VYN_IsJoystickGUIDStandard(VYN_GUID guid)
{
    // Name text normally breaks the zero test: "Pad" puts 'd' in byte 6, so that field reads 0x64.
    return BusInRange(Read16(guid, 0)) && Read16(guid, 6) == 0 && Read16(guid, 10) == 0;
}

uint16_t VYN_GetJoystickGUIDBus(VYN_GUID guid)
{
    return Read16(guid, 0);
}

uint8_t VYN_GetJoystickGUIDSignature(VYN_GUID guid)
{
    return guid.data[14];
}

bool VYN_IsJoystickVirtualGUID(VYN_GUID guid)
{
    return guid.data[14] == 'v';
}

bool VYN_IsJoystickHIDAPIGUID(VYN_GUID guid)
{
    return guid.data[14] == 'h';
}

void VYN_GetJoystickGUIDInfo(VYN_GUID guid, uint16_t *vendor, uint16_t *product, uint16_t *version,
                             uint16_t *crc16)
{
    uint16_t v = 0, p = 0, ver = 0, crc = 0;
    if (VYN_IsJoystickGUIDStandard(guid)) {
        v = Read16(guid, 4);
        p = Read16(guid, 8);
        ver = Read16(guid, 12);
        crc = Read16(guid, 2);
    } else if (BusInRange(Read16(guid, 0))) {
        // In the name layout only the CRC is a number; the other fields would be text read as ids,
        // so they stay 0. With a bus out of range, all four outputs are 0.
        crc = Read16(guid, 2);
    }
    if (vendor) {
        *vendor = v;
    }
    if (product) {
        *product = p;
    }
    if (version) {
        *version = ver;
    }
    if (crc16) {
        *crc16 = crc;
    }
}
