/*
 * Strips escape bytes in one pass; the size cap counts input bytes, so the kept payload can be
 * shorter than it.
 */
#include "formats/codecs/NalPayload.h"

NalPayload::NalPayload(const unsigned char* data, size_t size)
{
    const size_t limit = size < kMaxSize ? size : kMaxSize;
    bytes.reserve(limit);
    int zeros = 0;
    for (size_t i = 0; i < limit; ++i)
    {
        if (zeros >= 2 && data[i] == 0x03)
        {
            // The dropped byte ends the run of zeros, so 00 00 03 03 keeps its second 03.
            zeros = 0;
            continue;
        }
        zeros = data[i] == 0 ? zeros + 1 : 0;
        bytes.push_back(data[i]);
    }
}
