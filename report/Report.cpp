/*
 * Builds the whole record in memory with the writer that mode selects, then writes it in one call.
 */
#include "report/Report.h"

#include <string>

#include <wx/file.h>

#include "report/ReportWriter.h"

bool WriteReport(wxFile& output, unsigned char mode, const wxFileName& fileName, const CMediaInfo& info)
{
    // An unknown mode succeeds: no byte was due.
    if (mode != ReportText && mode != ReportXml)
        return true;
    const ReportWriter& writer = mode == ReportText ? ReportWriter::Text() : ReportWriter::Xml();
    const std::string report = writer.record(fileName, info, false);
    return output.Write(report.data(), report.size()) == report.size();
}
