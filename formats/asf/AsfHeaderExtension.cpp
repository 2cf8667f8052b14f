/*
 * Takes the length of the extension data and checks it against the declared size, not against the
 * bytes at hand.
 */
#include "formats/asf/AsfHeaderExtension.h"

#include "formats/io/ByteOrder.h"

bool AsfHeaderExtension::Parse(const unsigned char* bytes, size_t size, uint64_t declaredSize)
{
    if (size < kFixedSize || declaredSize < kFixedSize)
        return false;
    dataSize = ByteOrder::Le32(bytes + 18);
    return dataSize <= declaredSize - kFixedSize;
}
