#ifndef VIMETRA_TESTS_OGGPAGES_H
#define VIMETRA_TESTS_OGGPAGES_H

#include <cstdint>
#include <string>
#include <vector>

// Ogg pages built byte by byte for the tests, with correct checksums.
namespace OggPages
{
// Header type flags of a page.
const unsigned char kContinued = 0x01;
const unsigned char kFirst = 0x02;
const unsigned char kLast = 0x04;

// Little-endian, zero bytes past the eighth.
void PutLe(std::string& out, uint64_t value, int bytes);

// One Ogg page. Every packet ends on the page unless unfinished is set; the
// last packet then has to be a multiple of 255 bytes long and goes on in
// the next page.
std::string Page(uint32_t serial, uint32_t pageNo, unsigned char flags, int64_t granule,
                 const std::vector<std::string>& packets, bool unfinished = false, unsigned char version = 0);

// Vorbis identification header: version 0, blocksizes 256 and 2048.
std::string VorbisId(int channels, uint32_t rate, int32_t nominal);
// Opus identification header ("OpusHead", version 1, mapping family 0).
std::string OpusHead(int channels, uint16_t preSkip, uint32_t inputRate);
// FLAC-to-Ogg mapping header with its STREAMINFO.
std::string FlacHead(int channels, uint32_t rate, uint64_t totalSamples);
// Speex header of 80 bytes (narrowband mode below 12500 Hz, else wideband).
std::string SpeexHead(int channels, uint32_t rate, int32_t bitrate);
// Theora identification header, version 3.2.1 unless told; the picture
// fills the frame of whole 16-pixel macroblocks from the top left.
std::string TheoraId(uint32_t width, uint32_t height, uint32_t fpsNumerator, uint32_t fpsDenominator,
                     int granuleShift, int revision = 1);
// Skeleton 3.0 head packet ("fishead").
std::string SkeletonHead();
}

#endif
