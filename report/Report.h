#ifndef VIMETRA_REPORT_REPORT_H
#define VIMETRA_REPORT_REPORT_H

class CMediaInfo;
class wxFile;
class wxFileName;

enum ReportMode : unsigned char
{
    ReportText = 0,
    ReportXml = 1
};

// Writes the report of one record: mode 0 the French text report, 1 one XML
// "fichier" element; any other mode writes nothing. No prolog, root element
// or separator: the callers add those (the writer table, ReportWriter, has
// them). Returns whether every byte was written.
bool WriteReport(wxFile& output, unsigned char mode, const wxFileName& fileName, const CMediaInfo& info);

#endif
