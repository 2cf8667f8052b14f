#ifndef VIMETRA_APP_COMMANDLINE_H
#define VIMETRA_APP_COMMANDLINE_H

// The command-line face. Arguments are the raw bytes of argv: option words
// are compared byte for byte, and every argument, option words included, is
// also tried as a path (FileScanner), reaching the file system unchanged.
// Exits with status 0 once every argument is handled, or with status 1 and
// a message on standard error as soon as standard output cannot be written.
[[noreturn]] void RunCommandLine(int argc, char** argv);
[[noreturn]] void PrintUsage(const char* programName);

#endif
