#include "formats/CAvi.h"

// Placeholder until the AVI analyser lands: recognises nothing.
bool CAvi::Open(const wxString&)
{
    return false;
}

bool CAvi::Analyse(wxGauge*, wxButton*, wxApp*)
{
    return false;
}
