#ifndef VIMETRA_REPORT_REPORTWRITER_H
#define VIMETRA_REPORT_REPORTWRITER_H

#include <string>
#include <vector>

class CMediaInfo;
class wxFileName;

// One kind of report output, as a row: what a document holds around its
// records, and how the window saves it. The command line writes begin, then
// record and separator for each file in one write, then end; a report saved
// from the window is the document of its one file: the command line's
// output for that file without the separator that would lead to a next one
// (for XML, where there is none, the same bytes).
struct ReportWriter
{
    std::string begin;  // before the first record
    std::string (*record)(const wxFileName& fileName, const CMediaInfo& info);
    std::string separator;    // after each record, the last one included
    std::string end;          // after the last record
    const char* extension;    // of a saved report, without the dot
    const char* filterLabel;  // the save dialog's, French, without the pattern

    // One record with its separator: what the command line writes per file.
    std::string Record(const wxFileName& fileName, const CMediaInfo& info) const;
    // The whole document of one file, as the window saves it.
    std::string Document(const wxFileName& fileName, const CMediaInfo& info) const;

    // Text first, then XML: the order of the save dialog's filters.
    static const std::vector<ReportWriter>& Rows();
    static const ReportWriter& Text();
    static const ReportWriter& Xml();
};

#endif
