/*
 * Read cuts each request to the window and to what is left of the byte cap, then asks the source
 * at an absolute offset. Seek moves only the position and gives neither cap back, so bytes read
 * twice count twice.
 */
#include "formats/io/LibraryStream.h"

#include <cstdio>
#include <limits>

#include "formats/io/ByteSource.h"

LibraryStream::LibraryStream(ByteSource& input, uint64_t start, uint64_t size, uint64_t bytes, uint64_t reads)
    : source(input), base(start), length(size), byteCap(bytes), callCap(reads)
{
}

size_t LibraryStream::Read(void* buffer, size_t count)
{
    // The count comes last: empty reads and reads at the end use up no call. Past these tests
    // neither subtraction below can wrap.
    if (count == 0 || position >= length || delivered >= byteCap || ++calls > callCap)
        return 0;
    uint64_t wanted = count;
    if (wanted > length - position)
        wanted = length - position;
    if (wanted > byteCap - delivered)
        wanted = byteCap - delivered;
    const size_t got = source.ReadAt(base + position, buffer, static_cast<size_t>(wanted));
    position += got;
    delivered += got;
    return got;
}

bool LibraryStream::Seek(int64_t offset, int whence)
{
    const uint64_t kLimit = static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
    // An unknown whence becomes kLimit + 1, which the next test refuses.
    const uint64_t from = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? position : whence == SEEK_END ? length : kLimit + 1;
    if (from > kLimit)
        return false;
    // from and the result both lie within [0, 2^63): no step overflows.
    const uint64_t magnitude = offset < 0 ? 0 - static_cast<uint64_t>(offset) : static_cast<uint64_t>(offset);
    // With length 100, SEEK_END and -30 give 70, while -101 is refused.
    if (offset < 0 ? magnitude > from : magnitude > kLimit - from)
        return false;
    position = offset < 0 ? from - magnitude : from + magnitude;
    return true;
}
