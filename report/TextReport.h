#ifndef VIMETRA_REPORT_TEXTREPORT_H
#define VIMETRA_REPORT_TEXTREPORT_H

#include <string>

class CMediaInfo;
class wxFile;
class wxFileName;

// The text report as bytes in the local 8-bit character set: CRLF line
// ends, tab-indented values, no line end after the last line.
std::string TextReport(const wxFileName& fileName, const CMediaInfo& info);

void WriteTextReport(wxFile& output, const wxFileName& fileName, const CMediaInfo& info);

#endif
