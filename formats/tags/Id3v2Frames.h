#ifndef VIMETRA_FORMATS_TAGS_ID3V2FRAMES_H
#define VIMETRA_FORMATS_TAGS_ID3V2FRAMES_H

#include <cstddef>
#include <cstdint>
#include <string>

class TagList;

// The frames of one ID3v2 tag, versions 2.2, 2.3 and 2.4, as tags: text
// frames (T***, TXXX under its description), comments (COMM). The 10-byte
// header gives the version, the flags (0x80 unsynchronisation, 0x40 an
// extended header) and the 28-bit body size; frames follow:
//   2.2  3-byte ID, 24-bit size
//   2.3  4-byte ID, 32-bit size, 2 flag bytes (0x80 compressed,
//        0x40 encrypted, 0x20 a group byte in front of the data)
//   2.4  4-byte ID, 28-bit size in 7-bit bytes, 2 flag bytes (0x40 group
//        byte, 0x08 compressed, 0x04 encrypted, 0x02 unsynchronised,
//        0x01 a 4-byte data length in front of the data)
// A text starts with its encoding: 0 ISO 8859-1, 1 UTF-16 with a byte
// order mark, 2 UTF-16BE, 3 UTF-8. Padding (zero bytes) ends the frames.
// Frames that are not text (pictures, binary data) are passed over and
// never copied; so are compressed and encrypted ones.
class Id3v2Frames
{
public:
    // At most this many tags come from one tag.
    static const size_t kMaxTags = 1024;

    // bytes: the tag from its "ID3" on; size: how much of it is at hand (a
    // tag longer than the bytes gives the frames that fit). Adds the frames
    // to tags in their order; false when the bytes open no ID3v2 tag.
    static bool Parse(const unsigned char* bytes, size_t size, TagList& tags);

    // One frame's header, for a reader that walks a tag larger than the
    // bytes at hand (a cover picture ahead of the texts) and copies only
    // the frames that Parse reads.
    struct FrameHeader
    {
        std::string id;
        uint64_t size = 0;  // of the data behind the header
        bool read = false;  // a text or comment frame, which Parse reads
    };
    // The bytes of the extended header at the start of a body of version
    // 3 or 4 (2.3: its size leaves out its own 4 bytes; 2.4: it counts
    // them), read from its first 4 bytes.
    static uint64_t ExtendedHeaderSize(unsigned version, const unsigned char* body);
    // 6 bytes for version 2, 10 for 3 and 4.
    static size_t HeaderSize(unsigned version) { return version == 2 ? 6 : 10; }
    // The header at h (HeaderSize bytes); false when the bytes are no frame
    // (padding, or whatever follows the frames).
    static bool ReadFrameHeader(const unsigned char* h, unsigned version, FrameHeader& frame);
};

#endif
