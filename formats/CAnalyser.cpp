#include "formats/CAnalyser.h"

#include <wx/filename.h>

#include "formats/CAvi.h"
#include "formats/CMp3.h"
#include "formats/COgm.h"
#include "model/CMediaInfo.h"

CAnalyser::CAnalyser() : info(new CMediaInfo), ogm(nullptr), avi(nullptr), mp3(nullptr)
{
}

bool CAnalyser::AnalyseFile(const wxFileName& fileName, wxGauge* gauge, wxButton* cancel, wxApp* app)
{
    // The record is shared and never reset: what a failed analyser wrote
    // stays for the next one and for the presenters.
    avi = new CAvi(info);
    const bool aviOk = TryFormat(avi, fileName, nullptr, nullptr, nullptr);
    avi = nullptr;
    if (aviOk)
        return true;

    ogm = new COgm(info);
    const bool ogmOk = TryFormat(ogm, fileName, gauge, cancel, app);
    ogm = nullptr;
    if (ogmOk)
        return true;

    mp3 = new CMp3(info);
    const bool mp3Ok = TryFormat(mp3, fileName, nullptr, nullptr, nullptr);
    mp3 = nullptr;
    return mp3Ok;
}

bool CAnalyser::TryFormat(CFormat* format, const wxFileName& fileName, wxGauge* gauge, wxButton* cancel,
                          wxApp* app)
{
    bool ok = false;
    if (format->Open(fileName.GetFullPath()))
        ok = format->Analyse(gauge, cancel, app);
    delete format;
    return ok;
}

void CAnalyser::Cancel()
{
    if (ogm != nullptr)
        ogm->Cancel();
}
