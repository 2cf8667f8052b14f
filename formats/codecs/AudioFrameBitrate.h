#ifndef VIMETRA_FORMATS_CODECS_AUDIOFRAMEBITRATE_H
#define VIMETRA_FORMATS_CODECS_AUDIOFRAMEBITRATE_H

#include <cstddef>
#include <cstdint>

// The bitrate that one frame header of a constant-bitrate audio codec
// states, for containers that give none (Matroska without statistics tags).
namespace AudioFrameBitrate
{
// MPEG-1/2/2.5 audio, Layers I to III: kbit/s of the frame whose 4-byte
// header starts at bytes; 0 for no valid header or a free-format frame.
uint32_t Mpeg(const unsigned char* bytes, size_t size);
// AC-3 (syncword 0x0B77, bitstream ID up to 8): kbit/s of the frame; 0 for
// anything else, E-AC-3 included.
uint32_t Ac3(const unsigned char* bytes, size_t size);
}

#endif
