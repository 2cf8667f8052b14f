#include "formats/asf/CAsf.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>


#include "formats/asf/AsfContentDescription.h"
#include "formats/asf/AsfExtendedContentDescription.h"
#include "formats/asf/AsfExtendedStreamProperties.h"
#include "formats/asf/AsfFileProperties.h"
#include "formats/asf/AsfGuid.h"
#include "formats/asf/AsfHeaderExtension.h"
#include "formats/asf/AsfLanguageList.h"
#include "formats/asf/AsfObjectReader.h"
#include "formats/asf/AsfStreamBitrates.h"
#include "formats/asf/AsfStreamProperties.h"
#include "formats/codecs/AudioCodecTable.h"
#include "formats/io/ByteOrder.h"
#include "formats/io/Rounding.h"
#include "formats/tags/TagBudget.h"
#include "formats/codecs/VideoCodecTable.h"
#include "model/AudioTrack.h"
#include "model/CMediaInfo.h"
#include "model/TagList.h"

namespace
{
// The Header object's data opens with the number of objects (32-bit, not
// trusted: the objects are walked by their sizes) and two reserved bytes.
const uint64_t kHeaderFixedSize = AsfObject::kHeaderSize + 6;
// A real header holds a few dozen objects; this many means a crafted file.
const unsigned kMaxObjects = 4096;
// Bytes read of one object's data at most: what the fields looked at need
// (codec private data is not), and for Extended Stream Properties room for
// its names, extension systems and an embedded Stream Properties object.
const size_t kStreamPropertiesBytes = 512;
const size_t kExtendedStreamBytes = 65536;
// Bytes read in all: a real header needs a few kilobytes.
const size_t kReadBudget = 1 << 20;
// The descriptions hold 16-bit lengths: five texts of 64 KiB at most in the
// Content Description, and, in the Extended one, descriptors of 64 KiB of
// value each. What lies past these bytes, or past what is left of the
// read budget, is not read; the streams are read whatever the tags hold.
const size_t kDescriptionBytes = 5 * 65535 + 10;
const size_t kLanguageListBytes = 65536;
const unsigned kStreams = 128;  // stream numbers are 7 bits
const uint64_t kUnitsPerSecond = 10000000;  // 100 ns units
const uint64_t kLowestBytesPerSecond = 1000;  // 8 kbit/s

// What the objects of the Header object say, gathered before the record is
// filled: the Header Extension, which gives the frame rates, may come before
// or after the streams it speaks of.
class HeaderWalk
{
public:
    explicit HeaderWalk(AsfObjectReader& objectReader)
        : haveFileProperties(false), fileProperties(), reader(objectReader), objects(0), budget(kReadBudget), seen(),
          timePerFrame(), hasLanguage(), languageIndex()
    {
    }

    // Every object from begin to end, which must follow one another without
    // a gap; fewer than 24 bytes left over at the end are passed over.
    bool Walk(uint64_t begin, uint64_t end, bool inExtension)
    {
        uint64_t position = begin;
        while (end - position >= AsfObject::kHeaderSize)
        {
            AsfObject object;
            if (++objects > kMaxObjects || !reader.ReadObject(position, end, object) || !Visit(object, inExtension))
                return false;
            position = object.End();
        }
        return true;
    }

    bool haveFileProperties;
    AsfFileProperties fileProperties;
    std::vector<AsfStreamProperties> streams;  // audio and video, in file order
    AsfStreamBitrates bitrates;

    uint64_t TimePerFrame(uint8_t stream) const { return timePerFrame[stream]; }

    // The language of a stream: its Extended Stream Properties' index into
    // the Language List; "" when either is missing.
    std::string Language(uint8_t stream) const
    {
        if (!hasLanguage[stream] || languageIndex[stream] >= languages.languages.size())
            return std::string();
        return languages.languages[languageIndex[stream]];
    }

    // The Content Description's texts, then the Extended Content
    // Description's, in the common keys; a value met twice under one key
    // (writers repeat the Content Description there) once.
    TagList Tags() const
    {
        TagList list;
        list.AddOnce(TagKey::Title, content.title);
        list.AddOnce(TagKey::Artist, content.author);
        list.AddOnce("copyright", content.copyright);
        list.AddOnce(TagKey::Comment, content.description);
        list.AddOnce("rating", content.rating);
        for (const auto& descriptor : extended.descriptors)
            list.AddOnce(AsfExtendedContentDescription::KeyOf(descriptor.first), descriptor.second);
        return list;
    }

private:
    // The tag objects, read while the budget allows; a damaged one gives
    // no tags and leaves the streams as they are.
    void VisitTags(const AsfObject& object, bool inExtension)
    {
        const AsfGuid& id = object.guid;
        const bool description = !inExtension && id == AsfGuid::ContentDescription;
        const bool extendedDescription = !inExtension && id == AsfGuid::ExtendedContentDescription;
        const bool languageList = inExtension && id == AsfGuid::LanguageList;
        if (!description && !extendedDescription && !languageList)
            return;
        const size_t wanted = std::min(languageList ? kLanguageListBytes : kDescriptionBytes, budget);
        std::vector<unsigned char> data;
        if (!reader.ReadData(object, wanted, data))
            return;
        budget -= data.size();
        if (description && !haveContent)
            haveContent = content.Parse(data.data(), data.size());
        else if (extendedDescription && extended.descriptors.empty())
            extended.Parse(data.data(), data.size(), tagBudget);
        else if (languageList && languages.languages.empty())
            languages.Parse(data.data(), data.size());
    }

    bool Visit(const AsfObject& object, bool inExtension)
    {
        const AsfGuid& id = object.guid;
        VisitTags(object, inExtension);
        const bool known = id == AsfGuid::FileProperties || id == AsfGuid::StreamProperties ||
                           id == AsfGuid::HeaderExtension || id == AsfGuid::StreamBitrateProperties ||
                           id == AsfGuid::ExtendedStreamProperties;
        if (!known)
            return true;
        size_t wanted = AsfFileProperties::kSize;
        if (id == AsfGuid::StreamProperties)
            wanted = kStreamPropertiesBytes;
        else if (id == AsfGuid::HeaderExtension)
            wanted = AsfHeaderExtension::kFixedSize;
        else if (id == AsfGuid::StreamBitrateProperties)
            wanted = AsfStreamBitrates::kMaxSize;
        else if (id == AsfGuid::ExtendedStreamProperties)
            wanted = kExtendedStreamBytes;
        std::vector<unsigned char> data;
        if (!reader.ReadData(object, wanted, data) || data.size() > budget)
            return false;
        budget -= data.size();
        if (inExtension)
            return id != AsfGuid::ExtendedStreamProperties || ExtendedStream(data);
        if (id == AsfGuid::FileProperties)
        {
            if (haveFileProperties)
                return true;
            haveFileProperties = fileProperties.Parse(data.data(), data.size());
            return haveFileProperties;
        }
        if (id == AsfGuid::StreamProperties)
            return AddStream(data.data(), data.size(), object.DataSize());
        if (id == AsfGuid::StreamBitrateProperties)
            return bitrates.Parse(data.data(), data.size());
        if (id == AsfGuid::HeaderExtension)
        {
            AsfHeaderExtension extension;
            if (!extension.Parse(data.data(), data.size(), object.DataSize()))
                return false;
            const uint64_t begin = object.DataStart() + AsfHeaderExtension::kFixedSize;
            return Walk(begin, begin + extension.dataSize, true);
        }
        return true;
    }

    bool AddStream(const unsigned char* bytes, size_t available, uint64_t declaredSize)
    {
        AsfStreamProperties stream = AsfStreamProperties();
        if (!stream.Parse(bytes, available, declaredSize))
            return false;
        // One description per stream number: the first.
        if (stream.kind != AsfStreamProperties::Other && !seen[stream.streamNumber])
        {
            seen[stream.streamNumber] = true;
            streams.push_back(stream);
        }
        return true;
    }

    bool ExtendedStream(const std::vector<unsigned char>& data)
    {
        AsfExtendedStreamProperties extended;
        if (!extended.Parse(data.data(), data.size()))
            return false;
        if (timePerFrame[extended.streamNumber] == 0)
            timePerFrame[extended.streamNumber] = extended.averageTimePerFrame;
        if (!hasLanguage[extended.streamNumber])
        {
            hasLanguage[extended.streamNumber] = true;
            languageIndex[extended.streamNumber] = extended.languageIndex;
        }
        if (extended.embeddedObject == 0)
            return true;
        // A stream that the Header object does not list has its Stream
        // Properties object here, after the names and extension systems.
        const unsigned char* embedded = data.data() + extended.embeddedObject;
        const size_t room = data.size() - extended.embeddedObject;
        const uint64_t size = ByteOrder::Le64(embedded + AsfGuid::kSize);
        if (AsfGuid::Read(embedded) != AsfGuid::StreamProperties || size < AsfObject::kHeaderSize || size > room)
            return true;
        const size_t dataSize = static_cast<size_t>(size) - AsfObject::kHeaderSize;
        return AddStream(embedded + AsfObject::kHeaderSize, dataSize, dataSize);
    }

    AsfObjectReader& reader;
    unsigned objects;
    size_t budget;  // bytes that may still be read
    bool seen[kStreams];
    uint64_t timePerFrame[kStreams];
    bool hasLanguage[kStreams];
    uint16_t languageIndex[kStreams];
    bool haveContent = false;
    AsfContentDescription content;
    AsfExtendedContentDescription extended;
    AsfLanguageList languages;
    TagBudget tagBudget;
};
}

bool CAsf::Probe(const FileHead& head)
{
    return head.length >= AsfGuid::kSize && AsfGuid::Read(head.bytes) == AsfGuid::Header;
}

bool CAsf::Open(const FileHead& head)
{
    return Probe(head);
}

bool CAsf::Analyse(AnalysisProgress*)
{
    AsfObjectReader reader(file->Source(), file->Length());
    // The Header object must be whole; whatever follows it (the Data object
    // and the indexes) is never looked at.
    AsfObject header;
    if (!reader.ReadObject(0, reader.FileLength(), header) || header.size < kHeaderFixedSize)
        return false;
    HeaderWalk walk(reader);
    if (!walk.Walk(kHeaderFixedSize, header.End(), false) || !walk.haveFileProperties)
        return false;
    uint64_t duration = walk.fileProperties.Duration();
    // The whole file's size has two witnesses beside the bytes present: the
    // File Properties' file size and its data packets. Where the packets
    // fit in that size and the file is shorter, it was cut and its durations
    // are those of the whole; packets the size cannot hold were not written
    // by a muxer and speak for nothing beyond the bytes present.
    const uint64_t length = reader.FileLength();
    const uint64_t declared = walk.fileProperties.fileSize;
    const uint64_t dataBytes = walk.fileProperties.DataBytes();
    const bool agreed = dataBytes != 0 && declared >= header.End() && dataBytes <= declared - header.End();
    const uint64_t bytes = agreed ? std::max(length, declared) : length;
    const uint64_t mediaBytes = agreed ? dataBytes : std::min(dataBytes, length);
    if (agreed && declared > length)
    {
        info->GetIntegrity().MarkCut(declared - length);
        info->GetIntegrity().MarkDurationsFromHeaders();
    }
    // No stream is stored at less than 8 kbit/s: a duration longer than the
    // file's bytes at that rate is a damaged field, and the length is not
    // known.
    if (duration / kUnitsPerSecond > bytes / kLowestBytesPerSecond + 1)
    {
        info->GetIntegrity().MarkDamaged(0);
        duration = 0;
    }
    const uint32_t seconds = Rounding::RoundedRatio(duration, kUnitsPerSecond);
    // A live broadcast sets no play duration: its streams are reported,
    // their length not known.
    const bool broadcast = (walk.fileProperties.flags & AsfFileProperties::kBroadcastFlag) != 0;
    if ((walk.fileProperties.Duration() == 0 && !broadcast) || walk.streams.empty())
        return false;

    const AsfStreamProperties* video = nullptr;
    uint64_t audioKbps = 0;
    for (const AsfStreamProperties& stream : walk.streams)
    {
        if (stream.kind == AsfStreamProperties::Video)
        {
            if (video == nullptr)
                video = &stream;
            continue;
        }
        // The codec's own rate first; the container's estimate, which
        // counts packet overhead, only when the codec gives none.
        AudioTrack track = AudioTrack::Zeroed();
        const uint16_t tag = stream.wave.CodecTag();
        track.SetCodec(FormatAudioCodec(FindAudioCodec(tag), tag));
        track.channels = stream.wave.channels;
        // No audio is sampled above 50 MHz: a damaged field, not known.
        track.sampleRate = stream.wave.samplesPerSec <= Rounding::kMaxSampleRate ? stream.wave.samplesPerSec : 0;
        if (track.sampleRate != stream.wave.samplesPerSec)
            info->GetIntegrity().MarkDamaged(0);
        track.bitrate = stream.wave.avgBytesPerSec != 0
                            ? Rounding::AudioKbpsFromBytes(stream.wave.avgBytesPerSec)
                            : Rounding::KbpsFromBits(walk.bitrates.average[stream.streamNumber]);
        track.duration = seconds;
        info->AudioDetails(info->AppendAudioTrack(track))->language = walk.Language(stream.streamNumber);
        audioKbps += track.bitrate;
    }

    if (video != nullptr)
    {
        const BitmapInfoHeader& bitmap = video->bitmap;
        // The stream is there whatever its length: under half a second it
        // shows 1 s, as 0 would read as no video.
        info->SetDuration(broadcast && duration == 0 ? 0 : std::max<uint32_t>(seconds, 1));
        info->SetWidth(Rounding::PictureSide(bitmap.width));
        info->SetHeight(Rounding::PictureSide(bitmap.height));
        const uint64_t timePerFrame = walk.TimePerFrame(video->streamNumber);
        // Without an Extended Stream Properties object the header does not
        // give the frame rate: 0, which the reports show as not known.
        info->SetFrameRate(timePerFrame != 0 ? static_cast<float>(static_cast<double>(kUnitsPerSecond) / timePerFrame)
                                             : 0.0f);
        info->SetVideoCodec(FormatVideoCodec(FindVideoCodec(bitmap.compression), bitmap.compression).c_str());
        uint32_t kbps = Rounding::KbpsFromBits(walk.bitrates.average[video->streamNumber]);
        if (walk.bitrates.average[video->streamNumber] == 0 && duration != 0)
        {
            // As for AVI: the data packets over the duration, less the audio.
            const double total = static_cast<double>(mediaBytes) * 8.0 * kUnitsPerSecond /
                                 (static_cast<double>(duration) * 1000.0);
            kbps = Rounding::VideoKbps(Rounding::Nearest(total), audioKbps);
        }
        info->SetVideoBitrate(kbps);
        info->VideoDetails().language = walk.Language(video->streamNumber);
    }
    info->FileTags() = walk.Tags();
    info->SetType(video != nullptr ? "ASF Video" : "ASF Audio");
    return true;
}
