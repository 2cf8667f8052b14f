#ifndef VIMETRA_APP_FILENAMEENCODING_H
#define VIMETRA_APP_FILENAMEENCODING_H

#include <string>

#include <wx/string.h>

// The toolkit converts file names to wide text and back through the global
// wxConvFileName. Install() makes that the program's own file-name
// converter (TextEncoding::FileNameConverter: UTF-8, any other byte kept as
// a private-use character), so that wxFFile, wxDir and the file dialogs
// agree with the reports on every name. The program, the window and the
// test runners install it first thing.
class FileNameEncoding
{
public:
    static void Install();
    // The same conversions as TextEncoding's, for the callers above the
    // reports.
    static wxString FromBytes(const char* bytes);
    static std::string ToBytes(const wxString& name);
};

#endif
