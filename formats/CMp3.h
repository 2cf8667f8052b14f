#ifndef VIMETRA_FORMATS_CMP3_H
#define VIMETRA_FORMATS_CMP3_H

#include <cstddef>
#include <cstdint>

#include "formats/CFormat.h"

class MpegFrameHeader;
class MpegVbrTag;

// MPEG-1, MPEG-2 and MPEG-2.5 audio, Layers I to III, constant bitrate or
// variable bitrate announced by a "Xing" header. The first frame header is
// searched for within 4097 positions behind an optional ID3v2 tag.
class CMp3 : public CFormat
{
public:
    explicit CMp3(CMediaInfo* info) : CFormat(info) {}
    bool Analyse(wxGauge* gauge, wxButton* cancel, wxApp* app) override;
    bool Open(const wxString& fileName) override;

    // Skips an ID3v2 tag at the current position (the start of the file):
    // on success the file is positioned at offset, which grew by the tag's
    // length when there was one.
    bool SkipId3v2Tag(uint32_t& offset);
    static bool IsFrameHeader(const unsigned char header[4]);

private:
    // Reads up to count bytes; missing bytes at the end of the file read
    // as zero. False when nothing could be read.
    bool ReadBytes(unsigned char* buffer, size_t count);
    // Whether the last 128 bytes of the file are an ID3v1 tag ("TAG"); false
    // when the file is shorter than that or cannot be read there.
    bool CheckId3v1Tag(int64_t length, bool& tagged);
    // Appends the audio entry for the stream that header opens.
    void FillTrack(const MpegFrameHeader& header, const MpegVbrTag& tag, uint64_t audioBytes);
};

#endif
