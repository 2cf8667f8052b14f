#ifndef VIMETRA_APP_COMMANDLINE_H
#define VIMETRA_APP_COMMANDLINE_H

#include <wx/string.h>

// The command-line face. Arguments are the raw bytes of argv: option words
// are compared byte for byte and paths reach the file system unchanged.
[[noreturn]] void RunCommandLine(int argc, char** argv);
[[noreturn]] void PrintUsage(const char* programName);

// Reports the file at path, or with recursive set walks the directory
// there, depth-first, hidden entries included.
void ProcessPath(const wxString& path, bool xml, bool recursive);

#endif
