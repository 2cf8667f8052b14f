#ifndef VIMETRA_REPORT_TEXTREPORT_H
#define VIMETRA_REPORT_TEXTREPORT_H

#include <string>

#include "report/ReportName.h"

class CMediaInfo;

// The text report as bytes in the character set of the current LC_CTYPE
// (UTF-8 under C and POSIX): CRLF line ends, tab-indented values, no line
// end after the last line.
std::string TextReport(const ReportName& name, const CMediaInfo& info, bool tags = false);

#endif
