#ifndef VIMETRA_FORMATS_CODECS_STREAMCODING_H
#define VIMETRA_FORMATS_CODECS_STREAMCODING_H

// What an elementary stream of an MPEG program or transport stream holds,
// as its stream ID, substream ID or stream type (and descriptors) tell.
enum class StreamCoding
{
    MpegVideo,   // MPEG-1 or MPEG-2 video: the sequence header tells which
    H264,
    Hevc,
    MpegAudio,   // MPEG-1/2 audio, Layers I to III
    Ac3,
    Eac3,
    Dts,
    AacAdts,
    AacLatm,
    Lpcm,        // DVD linear PCM: the format is in the packet, not the stream
    Subtitle,    // DVD subpictures, DVB subtitles, PGS
};

#endif
