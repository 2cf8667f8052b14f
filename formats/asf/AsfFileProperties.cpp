/*
 * Copies the fixed fields of the object and derives the duration and the packet bytes from them,
 * with 0 for unknown.
 */
#include "formats/asf/AsfFileProperties.h"

#include "formats/io/ByteOrder.h"

bool AsfFileProperties::Parse(const unsigned char* bytes, size_t size)
{
    if (size < kSize)
        return false;
    fileSize = ByteOrder::Le64(bytes + 16);
    dataPackets = ByteOrder::Le64(bytes + 32);
    playDuration = ByteOrder::Le64(bytes + 40);
    preroll = ByteOrder::Le64(bytes + 56);
    flags = ByteOrder::Le32(bytes + 64);
    minPacketSize = ByteOrder::Le32(bytes + 68);
    maxPacketSize = ByteOrder::Le32(bytes + 72);
    return true;
}

uint64_t AsfFileProperties::Duration() const
{
    const uint64_t unitsPerMs = 10000;
    // Comparing in milliseconds first keeps the product below from overflowing and the difference
    // above zero: 50000000 units less a preroll of 3000 ms leave 20000000, or 2 s.
    if ((flags & kBroadcastFlag) != 0 || preroll >= playDuration / unitsPerMs)
        return 0;
    return playDuration - preroll * unitsPerMs;
}

uint64_t AsfFileProperties::DataBytes() const
{
    // The zero test must precede the division, which rules out an overflowing product.
    if ((flags & kBroadcastFlag) != 0 || maxPacketSize == 0 || minPacketSize != maxPacketSize ||
        dataPackets > UINT64_MAX / maxPacketSize)
        return 0;
    return dataPackets * maxPacketSize;
}
