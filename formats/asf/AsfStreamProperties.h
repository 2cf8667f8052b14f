#ifndef VIMETRA_FORMATS_ASF_ASFSTREAMPROPERTIES_H
#define VIMETRA_FORMATS_ASF_ASFSTREAMPROPERTIES_H

#include <cstddef>
#include <cstdint>

#include "formats/asf/AsfGuid.h"
#include "formats/riff/BitmapInfoHeader.h"
#include "formats/riff/WaveFormatEx.h"

// The data of an ASF Stream Properties object. All fields little-endian.
//   0  stream type (GUID)           16  error correction type (GUID)
//  32  time offset (64-bit)         40  type-specific data length
//  44  error correction data length 48  flags: stream number in bits 0-6
//  50  reserved (32-bit)            54  type-specific data, then error
//                                       correction data
// The type-specific data of an audio stream is a WAVEFORMATEX; that of a
// video stream is the encoded width and height (32-bit each), a reserved
// byte, the 16-bit size of the format data and the format data, a
// BITMAPINFOHEADER.
struct AsfStreamProperties
{
    static const size_t kFixedSize = 54;
    static const size_t kVideoPrefixSize = 11;

    enum Kind
    {
        Other,  // command, JFIF, file transfer, binary and unknown streams
        Audio,
        Video
    };

    Kind kind;
    uint8_t streamNumber;  // 1-127
    BitmapInfoHeader bitmap;  // Video only
    WaveFormatEx wave;        // Audio only

    // bytes holds the first available bytes of data that declares
    // declaredSize bytes in all (the rest reads as zeros). False when the
    // lengths inside overrun the declared size, or when an audio or video
    // stream's format structure is too short to name its codec.
    bool Parse(const unsigned char* bytes, size_t available, uint64_t declaredSize);
};

#endif
