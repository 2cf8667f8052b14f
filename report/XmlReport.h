#ifndef VIMETRA_REPORT_XMLREPORT_H
#define VIMETRA_REPORT_XMLREPORT_H

#include <string>

class CMediaInfo;
class wxFileName;

// The XML declaration that opens every XML document the program writes: the
// command line's output and a report saved from the window.
constexpr char XmlDeclaration[] = "<?xml version=\"1.0\"?>\n";

// One "fichier" element in UTF-8, every line ending in CRLF. Always
// well-formed, whatever bytes the path or the codec texts hold.
std::string XmlReport(const wxFileName& fileName, const CMediaInfo& info, bool tags = false);

#endif
