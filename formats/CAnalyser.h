#ifndef VIMETRA_FORMATS_CANALYSER_H
#define VIMETRA_FORMATS_CANALYSER_H

class CAvi;
class CFormat;
class CMediaInfo;
class CMp3;
class COgm;
class wxApp;
class wxButton;
class wxFileName;
class wxGauge;

// Tries AVI, then Ogg/OGM, then MPEG audio on one file, all writing into the
// same record. The record belongs to the caller, also after a failure:
// deleting the analyser does not free it.
class CAnalyser
{
public:
    CAnalyser();
    CAnalyser(const CAnalyser&) = delete;
    CAnalyser& operator=(const CAnalyser&) = delete;

    bool AnalyseFile(const wxFileName& fileName, wxGauge* gauge, wxButton* cancel, wxApp* app);
    CMediaInfo* GetInfo() { return info; }
    // Stops a running Ogg scan after its next page; no effect otherwise.
    void Cancel();

private:
    bool TryFormat(CFormat* format, const wxFileName& fileName, wxGauge* gauge, wxButton* cancel,
                   wxApp* app);

    CMediaInfo* info;
    COgm* ogm;
    CAvi* avi;
    CMp3* mp3;
};

#endif
