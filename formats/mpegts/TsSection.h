#ifndef VIMETRA_FORMATS_MPEGTS_TSSECTION_H
#define VIMETRA_FORMATS_MPEGTS_TSSECTION_H

#include <cstddef>
#include <cstdint>
#include <vector>

// The program-specific sections a transport stream's streams are found
// through: the program association table (table 0: the PIDs of the
// programs' maps) and a program map table (table 2: the PCR PID, and each
// elementary stream's type, PID and descriptors).
class TsSection
{
public:
    struct Stream
    {
        uint8_t type = 0;
        uint16_t pid = 0;
        // Descriptors that tell what a private data stream (type 0x06)
        // holds: their tags, and the format identifier of a registration
        // descriptor (0x05), such as "AC-3".
        std::vector<uint8_t> tags;
        uint32_t registration = 0;
    };

    // bytes start at the table ID; size is how many there are. False when
    // the section is cut or its length runs past 1021 bytes.
    bool Parse(const unsigned char* bytes, size_t size);
    // The section's length, header included: 3 + section_length.
    static size_t Length(const unsigned char* bytes, size_t size);

    uint8_t table = 0;
    std::vector<uint16_t> programMaps;  // PAT
    uint16_t pcrPid = 0x1FFF;           // PMT; 0x1FFF: none
    std::vector<Stream> streams;        // PMT

    static constexpr size_t kMaxLength = 1024;
};

#endif
