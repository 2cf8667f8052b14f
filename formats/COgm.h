#ifndef VIMETRA_FORMATS_COGM_H
#define VIMETRA_FORMATS_COGM_H

#include "formats/CFormat.h"

// Ogg Vorbis and OGM (video, audio and text streams in Ogg pages).
class COgm : public CFormat
{
public:
    explicit COgm(CMediaInfo* info);
    ~COgm() override;
    bool Analyse(wxGauge* gauge, wxButton* cancel, wxApp* app) override;
    bool Open(const wxString& fileName) override;
    void Cancel() { cancelled = true; }

private:
    bool cancelled;
};

#endif
