#include "formats/CAnalyser.h"

#include <wx/filename.h>

#include "formats/CAsf.h"
#include "formats/CAiff.h"
#include "formats/CAvi.h"
#include "formats/CFlac.h"
#include "formats/CMatroska.h"
#include "formats/CIsoMedia.h"
#include "formats/CMp3.h"
#include "formats/COgm.h"
#include "formats/CWave.h"
#include "model/CMediaInfo.h"

namespace
{
template <class Format>
CFormat* Make(CMediaInfo* info)
{
    return new Format(info);
}

// Containers with a signature of their own first; the MPEG audio search,
// which takes any file with a confirmed frame header, last.
CFormat* (*const kChain[])(CMediaInfo*) = {
    Make<CAvi>,
    Make<COgm>,
    Make<CAsf>,
    Make<CFlac>,
    Make<CWave>,
    Make<CAiff>,
    Make<CMatroska>,
    Make<CIsoMedia>,
    Make<CMp3>,
};
}

CAnalyser::CAnalyser() : info(new CMediaInfo), current(nullptr)
{
}

bool CAnalyser::AnalyseFile(const wxFileName& fileName, wxGauge* gauge, wxButton* cancel, wxApp* app)
{
    const wxString path = fileName.GetFullPath();
    for (CFormat* (*make)(CMediaInfo*) : kChain)
    {
        current = make(info);
        const bool claimed = current->Open(path);
        const bool ok = claimed && current->Analyse(gauge, cancel, app);
        delete current;
        current = nullptr;
        if (claimed)
            return ok;
    }
    return false;
}

void CAnalyser::Cancel()
{
    if (current != nullptr)
        current->Cancel();
}
