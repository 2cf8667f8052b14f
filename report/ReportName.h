#ifndef VIMETRA_REPORT_REPORTNAME_H
#define VIMETRA_REPORT_REPORTNAME_H

#include <cstdint>
#include <string>

class wxFileName;

// What a report names its file by, and how long the file is (the JSON size,
// a cut file's missing share). A file on disk is named by its path and
// measured by the file system when asked; a file read from elsewhere (a URL,
// kept byte for byte as given) carries the length its source gave.
class ReportName
{
public:
    // Implicit, so that every writer takes a path as it always did.
    ReportName(const wxFileName& file);  // NOLINT(google-explicit-constructor)
    ReportName(std::string bytes, uint64_t length);

    const std::string& Bytes() const { return bytes; }
    // The length in bytes, or -1 when it cannot be known.
    int64_t Length() const;

private:
    std::string bytes;
    bool onDisk;
    uint64_t length = 0;
};

#endif
