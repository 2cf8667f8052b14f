#ifndef VIMETRA_FORMATS_OGG_OGGPACKETCOUNTER_H
#define VIMETRA_FORMATS_OGG_OGGPACKETCOUNTER_H

#include <cstdint>

#include <ogg/ogg.h>

// Adds up the lengths of the complete packets of one logical stream, page by
// page, from the segment tables alone. It follows the rules of libogg's
// stream layer (a gap in the page sequence drops the packet under way; a
// continued page with no packet under way skips the tail it continues) but
// keeps no packet data, so a packet that never ends costs no memory.
class OggPacketCounter
{
public:
    OggPacketCounter();

    // Adds the length of every packet that ends on the page to bytes.
    // Returns false, and changes nothing, for a page that the stream layer
    // refuses (a page version other than 0).
    bool Feed(const ogg_page* page, uint64_t& bytes);

private:
    long expectedPage;      // -1 before the first page
    bool packetUnderWay;    // the last segment seen was 255 bytes long
    uint64_t pendingBytes;  // bytes of the packet under way
};

#endif
