#ifndef VIMETRA_FORMATS_ASF_ASFHEADEREXTENSION_H
#define VIMETRA_FORMATS_ASF_ASFHEADEREXTENSION_H

#include <cstddef>
#include <cstdint>

// The data of the ASF Header Extension object: a reserved GUID, a reserved
// 16-bit field, the 32-bit size of the extension data, then the extension
// data, a run of objects. Little-endian.
struct AsfHeaderExtension
{
    static const size_t kFixedSize = 22;

    uint32_t dataSize;

    // False when the fixed fields do not fit in size, or when the extension
    // data that they declare does not.
    bool Parse(const unsigned char* bytes, size_t size, uint64_t declaredSize);
};

#endif
