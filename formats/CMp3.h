#ifndef VIMETRA_FORMATS_CMP3_H
#define VIMETRA_FORMATS_CMP3_H

#include "formats/CFormat.h"

class CMp3 : public CFormat
{
public:
    explicit CMp3(CMediaInfo* info) : CFormat(info) {}
    bool Analyse(wxGauge* gauge, wxButton* cancel, wxApp* app) override;
    bool Open(const wxString& fileName) override;
};

#endif
