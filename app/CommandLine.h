#ifndef VIMETRA_APP_COMMANDLINE_H
#define VIMETRA_APP_COMMANDLINE_H

#include <wx/string.h>

struct ReportWriter;

// The command-line face. Arguments are the raw bytes of argv: option words
// are compared byte for byte and paths reach the file system unchanged.
// Exits with status 0 once every argument is handled, or with status 1 and
// a message on standard error as soon as standard output cannot be
// written.
[[noreturn]] void RunCommandLine(int argc, char** argv);
[[noreturn]] void PrintUsage(const char* programName);

// Reports the regular file at path (made absolute; a bare "~" is the home
// folder), or with recursive set walks the directory there, depth-first,
// hidden entries included. FIFOs, sockets and devices are passed over.
void ProcessPath(const wxString& path, const ReportWriter& writer, bool recursive);

#endif
