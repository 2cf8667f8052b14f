#ifndef VIMETRA_REPORT_JSONREPORT_H
#define VIMETRA_REPORT_JSONREPORT_H

#include <string>

#include "report/ReportName.h"

class CMediaInfo;

// One file as a JSON object on one line, UTF-8, with everything the record
// holds: tags, stream languages and titles and the integrity always (the
// tags flag of the other reports does not apply). Numbers are JSON numbers
// in seconds, bit/s, Hz and bytes; what is unknown is null. The layout is
// described by docs/vimetra.schema.json.
std::string JsonReport(const ReportName& name, const CMediaInfo& info, bool tags);

#endif
