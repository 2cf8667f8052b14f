#ifndef VIMETRA_FORMATS_CAVI_H
#define VIMETRA_FORMATS_CAVI_H

#include <cstddef>
#include <cstdint>

#include "formats/CFormat.h"

// AVI files (RIFF form "AVI "). Reads the main header, the stream headers
// and the size of the "movi" list; never reads frame data, so the size of
// the file does not matter.
class CAvi : public CFormat
{
public:
    explicit CAvi(CMediaInfo* info) : CFormat(info) {}

    // Fills the record. The gauge, cancel button and application are unused.
    bool Analyse(wxGauge* gauge, wxButton* cancel, wxApp* app) override;
    // Checks "RIFF" ? "AVI LIST" ? "hdrlavih" and leaves the file at offset 28.
    bool Open(const wxString& fileName) override;

private:
    // A read succeeds when it gets at least one byte; bytes beyond the end of
    // the file read as zeros.
    bool ReadBytes(void* buffer, size_t count);
    bool ReadU32(uint32_t& value);
    bool ReadU16(uint16_t& value);
    // Seeks to an absolute position; a position past the end of the file
    // fails, so a chunk size can neither wrap nor lead the walk astray.
    bool SeekTo(uint64_t position, uint64_t fileLength);
    bool Skip(uint32_t count);
    bool Tell(uint64_t& position);
};

#endif
