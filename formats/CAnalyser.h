#ifndef VIMETRA_FORMATS_CANALYSER_H
#define VIMETRA_FORMATS_CANALYSER_H

#include <mutex>
#include <string>

class AnalysisProgress;
class ByteSource;
class CFormat;
class CMediaInfo;
class wxApp;
class wxButton;
class wxFileName;
class wxGauge;

// Analyses one file: opens it once, reads its head once (skipping the ID3v2
// tags at its start once), lets each format of the registry judge those
// bytes in turn, and has the first that claims the file analyse it through
// the same source. That format's analysis decides: no later format (the
// lenient MPEG audio search least of all) is tried on a file that a
// container has claimed. The record belongs to the caller, also after a
// failure: deleting the analyser does not free it.
class CAnalyser
{
public:
    CAnalyser();
    CAnalyser(const CAnalyser&) = delete;
    CAnalyser& operator=(const CAnalyser&) = delete;

    // The file named by fileName (its native full path).
    bool AnalyseFile(const wxFileName& fileName, AnalysisProgress* progress = nullptr);
    // The same for a path in the file system's bytes.
    bool AnalysePath(const std::string& path, AnalysisProgress* progress = nullptr);
    // Any source: a file, bytes in memory.
    bool AnalyseSource(ByteSource& source, AnalysisProgress* progress = nullptr);
    // The window's form: its gauge, its Annuler button and the application
    // whose events run during a long scan. Defined with the window, which
    // alone knows these.
    bool AnalyseFile(const wxFileName& fileName, wxGauge* gauge, wxButton* cancel, wxApp* app);

    CMediaInfo* GetInfo() { return info; }
    // Stops a running analysis that can be stopped (an Ogg scan) after its
    // next step; no effect otherwise.
    void Cancel();

private:
    void SetCurrent(CFormat* format);

    CMediaInfo* info;
    std::mutex currentLock;  // Cancel may come from another thread
    CFormat* current;        // the format analysing, null otherwise
};

#endif
