#ifndef VIMETRA_FORMATS_OGG_OGGHEADERPACKET_H
#define VIMETRA_FORMATS_OGG_OGGHEADERPACKET_H

#include <cstddef>
#include <string>

#include <ogg/ogg.h>

// Gathers one packet of a logical stream (the comment header: the second
// packet of every Ogg codec) from its pages, by their segment tables: the
// first bytes of the packet up to a cap are kept, so a packet of any size
// (pictures among the comments) costs at most the cap. A gap in the page
// sequence before the packet is whole leaves what was gathered.
class OggHeaderPacket
{
public:
    static const size_t kMaxBytes = 256 * 1024;

    // The packet numbered wanted (from 0) of the stream.
    explicit OggHeaderPacket(size_t wanted) : wanted(wanted) {}

    // Feeds the stream's next page; true once the packet is gathered
    // (whole, or cut at the cap or by a lost page).
    bool Feed(const ogg_page* page);
    bool Done() const { return done; }
    const std::string& Bytes() const { return bytes; }

private:
    size_t wanted;
    size_t packet = 0;  // the number of the packet under way
    long expectedPage = -1;
    bool done = false;
    std::string bytes;
};

#endif
