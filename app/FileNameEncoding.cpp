#include "app/FileNameEncoding.h"

#include <wx/strconv.h>

namespace
{
wxMBConvUTF8& Converter()
{
    static wxMBConvUTF8 converter(wxMBConvUTF8::MAP_INVALID_UTF8_TO_PUA);
    return converter;
}
}

void FileNameEncoding::Install()
{
    wxConvFileName = &Converter();
}

wxString FileNameEncoding::FromBytes(const char* bytes)
{
    return wxString(bytes, Converter());
}

std::string FileNameEncoding::ToBytes(const wxString& name)
{
    const wxCharBuffer bytes = name.mb_str(Converter());
    return bytes.data() != nullptr ? std::string(bytes.data(), bytes.length()) : std::string();
}
