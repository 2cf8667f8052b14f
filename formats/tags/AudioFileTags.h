#ifndef VIMETRA_FORMATS_TAGS_AUDIOFILETAGS_H
#define VIMETRA_FORMATS_TAGS_AUDIOFILETAGS_H

#include <cstdint>

class ByteSource;
class TagList;
struct FileHead;

// The tags around the audio of a file that has no tags of its own (MPEG
// audio, AAC, AC-3 and DTS streams) or may carry others beside its own
// (FLAC, WavPack, Monkey's Audio, Musepack, TTA): ID3v2 at the start, then
// APEv2 and ID3v1 at the end. Where they name the same key the first one
// read stands: ID3v2 before APEv2 before ID3v1 (ID3v1's fixed 30-byte
// fields are the cut copy that older players read).
class AudioFileTags
{
public:
    // Of an APE tag larger than this (cover pictures), the items that lie
    // in its first bytes are read.
    static const uint32_t kMaxApeBytes = 256 * 1024;

    // Every ID3v2 tag at the start of the file, from the bytes the probe
    // read; a later tag adds the keys that the ones before it lack. Of a
    // tag longer than the head (a cover picture ahead of its texts), the
    // text frames behind the head are read, at most kMaxFrameBehind bytes
    // each and kMaxBytesBehind in all; the other frames are never read.
    static void ReadLeading(const FileHead& head, TagList& tags);
    static constexpr uint32_t kMaxFrameBehind = 64 * 1024;
    static constexpr uint32_t kMaxBytesBehind = 256 * 1024;
    // The APEv2 and ID3v1 tags at the end of [start, end), keys that tags
    // already holds left out.
    static void ReadTrailing(ByteSource& source, uint64_t start, uint64_t end, TagList& tags);
    // Tags held in a chunk of a container, size bytes at offset at (of
    // which at most kMaxChunkBytes are read): an ID3v2 tag ("id3 " in
    // WAVE, "ID3 " in AIFF, DSF's metadata), its keys that tags does not
    // hold yet; a RIFF INFO list's data, every entry.
    static const uint32_t kMaxChunkBytes = 256 * 1024;
    static void ReadId3v2At(ByteSource& source, uint64_t at, uint64_t size, TagList& tags);
    static void ReadRiffInfoAt(ByteSource& source, uint64_t at, uint64_t size, TagList& tags);
    // Appends the entries of from whose key to does not hold yet.
    static void AddMissing(TagList& to, const TagList& from);
};

#endif
