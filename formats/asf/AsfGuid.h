#ifndef VIMETRA_FORMATS_ASF_ASFGUID_H
#define VIMETRA_FORMATS_ASF_ASFGUID_H

#include <cstdint>

// A GUID as ASF stores it: 16 bytes, the first three fields little-endian.
// Written here in the usual text order, so that the constants read like the
// published object and stream type identifiers.
struct AsfGuid
{
    static const unsigned kSize = 16;

    uint32_t data1;
    uint16_t data2;
    uint16_t data3;
    unsigned char data4[8];

    static AsfGuid Read(const unsigned char* bytes);
    bool operator==(const AsfGuid& other) const;
    bool operator!=(const AsfGuid& other) const { return !(*this == other); }

    // Top-level objects.
    static const AsfGuid Header;
    static const AsfGuid Data;
    // Objects inside the Header object.
    static const AsfGuid FileProperties;
    static const AsfGuid StreamProperties;
    static const AsfGuid HeaderExtension;
    static const AsfGuid StreamBitrateProperties;
    static const AsfGuid ContentDescription;
    static const AsfGuid ExtendedContentDescription;
    // Inside the Header Extension object.
    static const AsfGuid ExtendedStreamProperties;
    static const AsfGuid LanguageList;
    // Stream types of the Stream Properties object.
    static const AsfGuid AudioMedia;
    static const AsfGuid VideoMedia;
};

#endif
