#ifndef VIMETRA_REPORT_XMLREPORT_H
#define VIMETRA_REPORT_XMLREPORT_H

#include <string>

#include "report/ReportName.h"

class CMediaInfo;

// The XML declaration that opens every XML document the program writes: the
// command line's output and a report saved from the window.
constexpr char XmlDeclaration[] = "<?xml version=\"1.0\"?>\n";

// One "fichier" element in UTF-8, every line ending in CRLF. Always
// well-formed, whatever bytes the path or the codec texts hold.
std::string XmlReport(const ReportName& name, const CMediaInfo& info, bool tags = false);

#endif
