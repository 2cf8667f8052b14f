#include "report/ReportWriter.h"

#include "report/TextReport.h"
#include "report/XmlReport.h"

std::string ReportWriter::Record(const wxFileName& fileName, const CMediaInfo& info) const
{
    return record(fileName, info) + separator;
}

std::string ReportWriter::Document(const wxFileName& fileName, const CMediaInfo& info) const
{
    return begin + record(fileName, info) + end;
}

const std::vector<ReportWriter>& ReportWriter::Rows()
{
    // Built once, never changed.
    static const std::vector<ReportWriter> rows = {
        {"", TextReport, "\n\n-----\n\n", "", "txt", "Fichier texte"},
        {std::string(XmlDeclaration) + "<vimetra>\n", XmlReport, "", "</vimetra>\n", "xml", "Fichier XML"},
    };
    return rows;
}

const ReportWriter& ReportWriter::Text()
{
    return Rows()[0];
}

const ReportWriter& ReportWriter::Xml()
{
    return Rows()[1];
}
