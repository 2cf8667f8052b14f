#ifndef VIMETRA_FORMATS_CODECS_NALPAYLOAD_H
#define VIMETRA_FORMATS_CODECS_NALPAYLOAD_H

#include <cstddef>
#include <vector>

// The payload of an H.264 or HEVC NAL unit without its emulation-prevention
// bytes (each 0x03 that an encoder put behind two zero bytes, so that no
// start code appears inside), ready for a BitReader. At most kMaxSize bytes
// are kept: parameter sets are far smaller.
class NalPayload
{
public:
    NalPayload(const unsigned char* bytes, size_t size);
    const unsigned char* Data() const { return bytes.data(); }
    size_t Size() const { return bytes.size(); }

    static constexpr size_t kMaxSize = 4096;

private:
    std::vector<unsigned char> bytes;
};

#endif
