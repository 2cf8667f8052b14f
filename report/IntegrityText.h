#ifndef VIMETRA_REPORT_INTEGRITYTEXT_H
#define VIMETRA_REPORT_INTEGRITYTEXT_H

#include <cstdint>
#include <string>

#include <wx/string.h>

#include "report/ReportName.h"

class Integrity;

// The one line that says why a file's values may not be those of a whole
// file, in the reports' French: each fault the record keeps, in a fixed
// order, joined by "; ". Wide text, so that each report converts it as it
// converts its labels (local character set, or UTF-8 for XML).
class IntegrityText
{
public:
    // Empty for a whole file. fileLength: the bytes present, or a negative
    // value when unknown; a cut is then told in bytes rather than percent.
    static wxString Describe(const Integrity& integrity, int64_t fileLength);
    // The same, with the length of the file as it is now (read only for a
    // cut file, where the share missing needs it).
    static wxString Describe(const Integrity& integrity, const ReportName& file);

    // "512 octets", "12.500 Ko", "2.000 Mo": the reports' size style, with
    // units of 1024 and three decimals.
    static std::string ByteCount(uint64_t bytes);
};

#endif
