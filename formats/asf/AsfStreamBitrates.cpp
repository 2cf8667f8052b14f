/*
 * Fills the table of average bitrates by stream number, reading no more records than are both
 * declared and held whole.
 */
#include "formats/asf/AsfStreamBitrates.h"

#include "formats/io/ByteOrder.h"

AsfStreamBitrates::AsfStreamBitrates() : average()
{
}

bool AsfStreamBitrates::Parse(const unsigned char* bytes, size_t size)
{
    const size_t kRecordSize = 6;
    if (size < 2)
        return false;
    const size_t declared = ByteOrder::Le16(bytes);
    const size_t held = (size - 2) / kRecordSize;
    for (size_t i = 0; i < declared && i < held; ++i)
    {
        const unsigned char* record = bytes + 2 + i * kRecordSize;
        const unsigned stream = ByteOrder::Le16(record) & 0x7F;
        // Since 0 marks an empty slot, a record that gives 0 leaves it open to a later one.
        if (average[stream] == 0)
            average[stream] = ByteOrder::Le32(record + 2);
    }
    return true;
}
