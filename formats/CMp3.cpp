#include "formats/CMp3.h"

bool CMp3::Open(const wxString&)
{
    return false;
}

bool CMp3::Analyse(wxGauge*, wxButton*, wxApp*)
{
    return false;
}
