#ifndef VIMETRA_FORMATS_ASF_ASFOBJECTREADER_H
#define VIMETRA_FORMATS_ASF_ASFOBJECTREADER_H

#include <cstddef>
#include <cstdint>
#include <vector>

#include "formats/asf/AsfGuid.h"
#include "formats/io/BlockReader.h"

class ByteSource;

// One ASF object: a GUID, a 64-bit little-endian size that counts the
// 24-byte object header itself, then the object's data.
struct AsfObject
{
    static const uint64_t kHeaderSize = 24;

    AsfGuid guid;
    uint64_t start;  // file position of the GUID
    uint64_t size;   // as declared, header included

    uint64_t DataStart() const { return start + kHeaderSize; }
    uint64_t DataSize() const { return size - kHeaderSize; }
    uint64_t End() const { return start + size; }
};

// Reads ASF object headers and the leading bytes of their data, block-
// buffered through the file object. Every object it hands out lies whole
// inside the range it was asked to look in (its parent, or the file), so a
// declared size can never send a later read outside the file or make a
// caller allocate more than it chose to.
class AsfObjectReader
{
public:
    AsfObjectReader(ByteSource& file, uint64_t fileLength);

    // Reads the object that starts at position and must end at or before
    // limit (itself no further than the end of the file). False when its
    // header is cut short, or when its size is below 24 bytes or takes it
    // past the limit.
    bool ReadObject(uint64_t position, uint64_t limit, AsfObject& object);

    // The first maxBytes bytes (fewer when the object's data is shorter) of
    // the data of an object that ReadObject gave. False when the file gives
    // fewer bytes than the object declares.
    bool ReadData(const AsfObject& object, size_t maxBytes, std::vector<unsigned char>& data);

    uint64_t FileLength() const { return length; }

private:
    bool ReadAt(uint64_t position, unsigned char* buffer, size_t count);

    BlockReader reader;
    const uint64_t length;
};

#endif
