#ifndef VIMETRA_FORMATS_CFORMAT_H
#define VIMETRA_FORMATS_CFORMAT_H

class CMediaInfo;
class wxApp;
class wxButton;
class wxFFile;
class wxGauge;
class wxString;

// One file format. Open() opens the file and checks the signature; only when
// it succeeds is Analyse() called, which reads the file and fills the record.
// The gauge, cancel button and application are all given or all null; only
// the Ogg analyser uses them.
class CFormat
{
public:
    explicit CFormat(CMediaInfo* info);
    virtual ~CFormat();
    CFormat(const CFormat&) = delete;
    CFormat& operator=(const CFormat&) = delete;

    virtual bool Analyse(wxGauge* gauge, wxButton* cancel, wxApp* app) = 0;
    virtual bool Open(const wxString& fileName) = 0;
    // Asks a running analysis to stop early; only a long scan listens.
    virtual void Cancel() {}

protected:
    // Opens fileName for reading when it is a regular file. FIFOs, sockets,
    // devices and folders are refused without ever blocking: the open does
    // not wait, and the type is checked on the opened descriptor, so a path
    // swapped after a check cannot make it wait either.
    // The file is opened without read-ahead, as fits reading headers.
    bool OpenFile(const wxString& fileName);
    // Read-ahead on (a format about to read the file through) or off.
    void AdviseReadAhead(bool sequential);

    wxFFile* file;     // owned, created closed
    CMediaInfo* info;  // not owned
};

#endif
