#ifndef VIMETRA_FORMATS_IO_ZEROPADDED_H
#define VIMETRA_FORMATS_IO_ZEROPADDED_H

#include <cstddef>
#include <cstring>

// Fixed-size structures (AVI headers, BITMAPINFOHEADER, WAVEFORMATEX) are
// parsed from what the file holds of them: the size bytes that are there,
// then zeros, so that the fields of a structure cut short read as 0.
template <size_t N>
void ZeroPadded(unsigned char (&field)[N], const unsigned char* bytes, size_t size)
{
    std::memset(field, 0, N);
    if (size > 0)
        std::memcpy(field, bytes, size < N ? size : N);
}

#endif
