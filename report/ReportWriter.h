#ifndef VIMETRA_REPORT_REPORTWRITER_H
#define VIMETRA_REPORT_REPORTWRITER_H

#include <string>
#include <vector>

class CMediaInfo;
#include "report/ReportName.h"

// One kind of report output, as a row: what a document holds around its
// records, and how the window saves it. The command line writes begin, then
// for each file in one write its lead (first before the first record, lead
// before each later one), the record and the separator, then end; a report
// saved from the window is the document of its one file: the command
// line's output for that file without the separator that would lead to a
// next one (for XML and JSON, where there is none, the same bytes).
struct ReportWriter
{
    std::string begin;  // before the first record
    // tags: the file's tags and each track's language and title as well,
    // for the writers that leave them out otherwise.
    std::string (*record)(const ReportName& name, const CMediaInfo& info, bool tags);
    std::string separator;    // after each record, the last one included
    std::string end;          // after the last record
    const char* extension;    // of a saved report, without the dot
    const char* filterLabel;  // the save dialog's, French, without the pattern
    std::string first;        // before the first record, after begin
    std::string lead;         // before each record but the first

    // One record with what surrounds it in the command line's output.
    std::string Record(const ReportName& name, const CMediaInfo& info, bool isFirst, bool tags = false) const;
    // The whole document of one file, as the window saves it.
    std::string Document(const ReportName& name, const CMediaInfo& info, bool tags = false) const;

    // Text, XML, then JSON: the order of the save dialog's filters.
    static const std::vector<ReportWriter>& Rows();
    static const ReportWriter& Text();
    static const ReportWriter& Xml();
    static const ReportWriter& Json();
};

#endif
