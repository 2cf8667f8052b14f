#ifndef VIMETRA_APP_FILENAMEENCODING_H
#define VIMETRA_APP_FILENAMEENCODING_H

#include <string>

#include <wx/string.h>

// File names on Linux are bytes. The toolkit converts them to wide text and
// back through wxConvFileName; the converter installed here reads UTF-8 and
// maps every byte that is not valid UTF-8 to a private-use character, so
// that any name (a Latin-1 "é" included) comes back byte for byte, in every
// locale.
class FileNameEncoding
{
public:
    static void Install();
    static wxString FromBytes(const char* bytes);
    static std::string ToBytes(const wxString& name);
};

#endif
