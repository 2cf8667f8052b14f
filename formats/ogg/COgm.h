#ifndef VIMETRA_FORMATS_OGG_COGM_H
#define VIMETRA_FORMATS_OGG_COGM_H

#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <ogg/ogg.h>

#include "formats/CFormat.h"
#include "formats/ogg/OggHeaderPacket.h"
#include "formats/ogg/OggPacketCounter.h"

struct AudioTrack;
struct StreamDetails;

// Ogg files: Vorbis, Opus, FLAC and Speex audio, Theora video, and the OGM
// streams (video, audio and text). Streams are told apart by serial number
// and classified by their first packet. A file with a video stream is read
// whole (its packet bytes give the bitrate); a file of audio and text
// streams only, larger than a megabyte, is read at both ends: the first
// pages give the streams, the last page of each stream its duration.
// Each stream's comment header (its second packet) gives that stream's
// tags and language; the first audio stream's (the video stream's in a
// file with video) are the file's tags.
class COgm : public CFormat
{
public:
    explicit COgm(CMediaInfo* info);
    ~COgm() override;
    bool Analyse(AnalysisProgress* progress) override;
    bool Open(const FileHead& head) override;
    // Whether the head can be of this format; Open decides.
    static bool Probe(const FileHead& head);

    // Files up to this length are read whole (1 MiB): reading both ends
    // saves nothing there. Tests lower it to read small files at both ends
    // and raise it to read large ones whole.
    void SetWholeScanLimit(uint64_t bytes) { wholeScanLimit = bytes; }
    // After Analyse: whether the file was read at both ends.
    bool ReadBothEnds() const { return readBothEnds; }

private:
    // What the scan keeps of each audio track's stream.
    struct AudioStream
    {
        uint32_t rate;         // the rate its granule positions count in
        uint32_t preSkip;      // samples at the start that a decoder drops
        bool averageBitrate;   // no stated bitrate: bytes over duration
        uint64_t bytes;        // bytes of its pages (a whole scan only)
        int64_t lastGranule;   // the largest known granule position, -1 for none
    };

    // A stream whose comment header is still being gathered.
    enum class CommentKind
    {
        Vorbis,  // "\x03vorbis" then the comments, then a framing bit (OGM streams too)
        Opus,    // "OpusTags"
        Speex,   // the comments alone
        Flac,    // a metadata block: type 4, 24-bit length
        Theora   // "\x81theora"
    };
    struct PendingComments
    {
        CommentKind kind;
        int64_t audioIndex;  // the track, or -1 for the video stream
        OggHeaderPacket packet;
    };
    // Starts gathering the comments of the stream whose first page this is.
    void AwaitComments(const ogg_page* page, CommentKind kind, int64_t audioIndex);
    // Feeds a page to the stream's gathering, if any.
    void FeedComments(const ogg_page* page);
    // The gathered comments (whole or not) into the stream's details.
    void ApplyComments(const PendingComments& pending);
    void ApplyAllPending();
    // For a file read at both ends: the comment headers still awaited, from
    // the pages that follow the first ones at from.
    void GatherComments(int64_t from);
    // The file's tags, and the titles of OGM tracks, from the streams'.
    void SetFileTags();

    // > 0: length of the page now in page; 0: end of file; -2: no buffer.
    long ReadPage(ogg_sync_state* sync, ogg_page* page);
    bool HandleFirstPage(ogg_page* page);
    bool HandleFurtherPage(ogg_page* page);
    bool AddVorbisTrack(ogg_packet* packet, ogg_page* page);
    void AddOgmAudioTrack(const unsigned char* header, ogg_page* page);
    void AddTrack(ogg_page* page, const std::string& codec, uint16_t channels, uint32_t rate, uint32_t kbps,
                  uint32_t preSkip);
    void RegisterOgmVideo(const unsigned char* header, ogg_page* page);
    void RegisterTheora(ogg_packet* packet, ogg_page* page);
    // Appends track to the record and a stream entry to the scan.
    uint32_t AddAudioSlot(uint32_t serial, const AudioTrack& track);
    void UpdateVideoDuration(const ogg_page* page);
    void UpdateAudioDuration(uint32_t track, const ogg_page* page);
    // After the first pages of a file without video: the durations from the
    // last pages at the end of the file, after the pages handled up to
    // handledUpTo. False when the file must be read whole after all; the
    // read position is then where it was.
    bool ReadEnd(int64_t handledUpTo);
    bool MayReadBothEnds() const;
    // Whether a granule position of an audio track gives a duration that
    // a file of fileEnd bytes can carry.
    bool PlausibleGranule(uint32_t track, int64_t granule, uint64_t fileEnd) const;
    void SetAverageBitrates();
    uint64_t startLength;      // file length when Open succeeded: the end of every read
    int64_t readSoFar;         // bytes handed to the sync layer (file position)
    int64_t pagesEnd;          // file position after the page last read
    uint64_t skippedRun;       // bytes skipped since that page
    uint64_t wholeScanLimit;
    bool readBothEnds;
    bool bytesSkipped;         // the sync layer skipped damaged data
    uint32_t firstPages;       // beginning-of-stream pages met

    bool videoRegistered;
    uint32_t videoSerial;
    OggPacketCounter videoPackets;
    // Theora granule positions: keyframe number << shift | frames since it.
    int videoGranuleShift;     // -1: the position is the frame number (OGM)
    bool videoFramesFromOne;
    // Serial number -> index of the first audio track with that serial. Of
    // audio streams only the page headers are read, so no stream state is
    // kept for them.
    std::unordered_map<uint32_t, uint32_t> audioSerials;
    std::vector<AudioStream> audioStreams;  // one per audio track, same index
    std::unordered_set<uint32_t> firstLinkSerials;  // streams that begin before any other page
    // Serial number -> the comments being gathered; at most
    // kMaxCommentStreams at a time.
    std::unordered_map<uint32_t, PendingComments> pendingComments;
};

#endif
