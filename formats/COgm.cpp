#include "formats/COgm.h"

// Placeholder until the Ogg analyser lands: recognises nothing.
COgm::COgm(CMediaInfo* record) : CFormat(record), cancelled(false)
{
}

COgm::~COgm() = default;

bool COgm::Open(const wxString&)
{
    return false;
}

bool COgm::Analyse(wxGauge*, wxButton*, wxApp*)
{
    return false;
}
