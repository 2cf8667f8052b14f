#include "report/Report.h"

#include <wx/filename.h>

#include "report/TextReport.h"
#include "report/XmlReport.h"

void WriteReport(wxFile& output, unsigned char mode, const wxFileName& fileName, const CMediaInfo& info)
{
    const wxFileName name(fileName);
    if (mode == ReportText)
        WriteTextReport(output, name, info);
    else if (mode == ReportXml)
        WriteXmlReport(output, name, info);
}
