/*
 * Delegates file-name conversion to TextEncoding, keeping no state of its own.
 */
#include "app/FileNameEncoding.h"

#include <wx/strconv.h>

#include "report/TextEncoding.h"

void FileNameEncoding::Install()
{
    // Only the address is stored, so the converter must outlive every later conversion.
    wxConvFileName = &TextEncoding::FileNameConverter();
}

wxString FileNameEncoding::FromBytes(const char* bytes)
{
    return TextEncoding::FileNameFromBytes(bytes);
}

std::string FileNameEncoding::ToBytes(const wxString& name)
{
    return TextEncoding::FileNameToBytes(name);
}
