#ifndef VIMETRA_FORMATS_CANALYSER_H
#define VIMETRA_FORMATS_CANALYSER_H

class CFormat;
class CMediaInfo;
class wxApp;
class wxButton;
class wxFileName;
class wxGauge;

// Tries each known format on one file, in a fixed order, all writing into
// the same record. The first format whose Open() recognises the file's
// signature owns it: its analysis decides, and no later format (the lenient
// MPEG audio search least of all) is tried on a file that a container has
// claimed. The record belongs to the caller, also after a failure: deleting
// the analyser does not free it.
class CAnalyser
{
public:
    CAnalyser();
    CAnalyser(const CAnalyser&) = delete;
    CAnalyser& operator=(const CAnalyser&) = delete;

    bool AnalyseFile(const wxFileName& fileName, wxGauge* gauge, wxButton* cancel, wxApp* app);
    CMediaInfo* GetInfo() { return info; }
    // Stops a running analysis that can be stopped (an Ogg scan) after its
    // next step; no effect otherwise.
    void Cancel();

private:
    CMediaInfo* info;
    CFormat* current;  // the format being tried, null between tries
};

#endif
