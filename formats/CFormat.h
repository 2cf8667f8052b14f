#ifndef VIMETRA_FORMATS_CFORMAT_H
#define VIMETRA_FORMATS_CFORMAT_H

#include <atomic>
#include <memory>

#include "formats/FileHead.h"
#include "formats/io/SourceCursor.h"

class AnalysisProgress;
class ByteSource;
class CMediaInfo;

// One file format. Claim() hands it the file's head and source and asks
// whether the file is of this format (Open); only when it is is Analyse()
// called, which reads the file through the same source and fills the
// record. Nothing here opens a file or knows who shows the progress.
class CFormat
{
public:
    explicit CFormat(CMediaInfo* info);
    virtual ~CFormat();
    CFormat(const CFormat&) = delete;
    CFormat& operator=(const CFormat&) = delete;

    // Attaches the source that head describes and runs Open on it.
    bool Claim(const FileHead& head);
    // progress is null where nobody watches (the command line, tests).
    virtual bool Analyse(AnalysisProgress* progress) = 0;
    // Asks a running analysis to stop early, from any thread; only a long
    // scan listens (Cancelled), and marks the record interrupted.
    void Cancel() { cancelled = true; }

protected:
    // Whether the file is of this format: its signature in the head, and
    // whatever else must be read to be sure. Keeps what Analyse needs.
    virtual bool Open(const FileHead& head) = 0;
    // Read-ahead on (a format about to read the file through) or off.
    void AdviseReadAhead(bool sequential);
    bool Cancelled() const { return cancelled; }
    // The file's tags that surround its data: every ID3v2 tag at the start
    // (from the probed head) and the APEv2 and ID3v1 tags at the end of
    // [dataStart, end), behind what the record's file tags already hold
    // and without the keys they hold (see AudioFileTags).
    void AddSurroundingTags(uint64_t dataStart, uint64_t end);

    std::unique_ptr<SourceCursor> file;  // over the claimed file, at 0 when Open starts
    CMediaInfo* info;                    // not owned
    const FileHead* claimed = nullptr;   // the head given to Claim, alive while the analysis runs

private:
    std::atomic<bool> cancelled{false};
};

#endif
