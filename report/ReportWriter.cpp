#include "report/ReportWriter.h"

#include "report/JsonReport.h"
#include "report/TextReport.h"
#include "report/XmlReport.h"

std::string ReportWriter::Record(const ReportName& name, const CMediaInfo& info, bool isFirst, bool tags) const
{
    return (isFirst ? first : lead) + record(name, info, tags) + separator;
}

std::string ReportWriter::Document(const ReportName& name, const CMediaInfo& info, bool tags) const
{
    return begin + first + record(name, info, tags) + end;
}

const std::vector<ReportWriter>& ReportWriter::Rows()
{
    // Built once, never changed. JSON: "[", then one object a line with the
    // commas between them, then "]": a document closed whatever number of
    // files the walk gave.
    static const std::vector<ReportWriter> rows = {
        {"", TextReport, "\n\n-----\n\n", "", "txt", "Fichier texte", "", ""},
        {std::string(XmlDeclaration) + "<vimetra>\n", XmlReport, "", "</vimetra>\n", "xml", "Fichier XML", "", ""},
        {"[", JsonReport, "", "\n]\n", "json", "Fichier JSON", "\n", ",\n"},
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

const ReportWriter& ReportWriter::Json()
{
    return Rows()[2];
}
