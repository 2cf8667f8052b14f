#ifndef VIMETRA_FORMATS_COGM_H
#define VIMETRA_FORMATS_COGM_H

#include <chrono>
#include <cstdint>
#include <unordered_map>

#include <ogg/ogg.h>

#include "formats/CFormat.h"
#include "formats/OggPacketCounter.h"

// Ogg Vorbis and OGM (video, audio and text streams in Ogg pages). Reads the
// whole file once, page by page; streams are told apart by serial number and
// classified by their first packet.
class COgm : public CFormat
{
public:
    explicit COgm(CMediaInfo* info);
    ~COgm() override;
    bool Analyse(wxGauge* gauge, wxButton* cancel, wxApp* app) override;
    bool Open(const wxString& fileName) override;
    // Stops a running scan once its next page has been read.
    void Cancel() override { cancelled = true; }
    // How often a scan with a gauge lets the window's events run (50 ms).
    // Tests of the window shorten it so that a scan of a few megabytes,
    // over in milliseconds, still lets events run.
    static void SetEventInterval(std::chrono::milliseconds interval);

private:
    // > 0: length of the page now in page; 0: end of file; -2: no buffer.
    long ReadPage(ogg_sync_state* sync, ogg_page* page);
    bool HandleFirstPage(ogg_page* page);
    bool HandleFurtherPage(ogg_page* page);
    bool AddVorbisTrack(ogg_packet* packet, ogg_page* page);
    void AddOgmAudioTrack(const unsigned char* header, ogg_page* page);
    void RegisterVideo(const unsigned char* header, ogg_page* page);
    uint32_t AddAudioSlot(uint32_t serial);
    void UpdateVideoDuration(const ogg_page* page);
    void UpdateAudioDuration(uint32_t track, const ogg_page* page);
    void StartProgress(wxGauge* gauge);
    void StepProgress(wxGauge* gauge, wxApp* app);

    uint32_t progressShift;    // file positions >> shift go to the gauge
    uint64_t startLength;      // file length when Open succeeded: the end of every read
    int64_t readSoFar;         // bytes handed to the sync layer (file position)
    std::chrono::steady_clock::time_point lastYield;  // when the window's events last ran
    bool videoRegistered;
    uint32_t videoSerial;
    OggPacketCounter videoPackets;
    // Serial number -> index of the first audio track with that serial. Only
    // the page headers of audio streams are read, so no stream state is kept
    // for them.
    std::unordered_map<uint32_t, uint32_t> audioSerials;
    bool cancelled;
    static std::chrono::milliseconds eventInterval;
};

#endif
