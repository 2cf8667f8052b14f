/*
 * Recognises a Monkey's Audio file and fills the media info from its headers, without decoding
 * sound. Open has to run before Analyse, because it stores the offset behind the leading tags from
 * which the header reads and the sound's size are counted. Analyse gathers the values in an
 * AudioStreamRecord, which fills the info, and adds the surrounding tags last.
 */
#include "formats/ape/CMonkeysAudio.h"

#include <string>

#include "formats/ape/ApeHeader.h"
#include "formats/codecs/AudioStreamRecord.h"
#include "formats/io/Rounding.h"
#include "formats/tags/TrailingTags.h"

namespace
{
const uint32_t kMinRate = 1000;
}

bool CMonkeysAudio::Probe(const FileHead& head)
{
    return head.HasBehindTags("MAC ", 4) || head.HasBehindTags("MACF", 4);
}

bool CMonkeysAudio::Open(const FileHead& head)
{
    start = head.tagEnd;
    return Probe(head);
}

bool CMonkeysAudio::Analyse(AnalysisProgress*)
{
    const uint64_t length = file->Length();
    ByteSource& source = file->Source();
    unsigned char bytes[ApeHeader::kDescriptorSize];
    ApeHeader header;
    if (!header.ParseStart(bytes, source.ReadAt(start, bytes, sizeof bytes)))
        return false;
    // The buffer can be used again, as the header object already holds the version and the
    // descriptor's length. A short read fails the size test in ParseHeader.
    if (header.HasDescriptor() &&
        !header.ParseHeader(bytes, source.ReadAt(start + header.HeaderOffset(), bytes, ApeHeader::kHeaderSize)))
        return false;
    // Below 1 kHz or above 50 MHz no sound is stored: a damaged field.
    if (header.channels == 0 || header.sampleRate < kMinRate || header.sampleRate > Rounding::kMaxSampleRate)
        return false;

    AudioStreamRecord record;
    const char* level = header.LevelName();
    record.codec = level != nullptr ? std::string("Monkey's Audio (") + level + ")" : "Monkey's Audio";
    record.channels = header.channels;
    record.sampleRate = header.sampleRate;
    record.seconds = static_cast<double>(header.Blocks()) / header.sampleRate;
    // The average rate counts the headers and the sound, but not the tags on either side.
    record.bitsPerSecond =
        AudioStreamRecord::BitsOver(length - start - TrailingTags::Size(source, start, length), record.seconds);
    record.Fill(*info, "Monkey's Audio", file->Length());
    AddSurroundingTags(start, length);
    return true;
}
