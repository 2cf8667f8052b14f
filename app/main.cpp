#include <wx/app.h>

#include "app/CommandLine.h"
#include "app/FileNameEncoding.h"
#include "app/MyApp.h"

// With arguments the program is a command-line tool that needs no display:
// it runs before the toolkit creates the application object, so GTK is
// never initialised. Without arguments the toolkit starts MyApp as usual.
int main(int argc, char** argv)
{
    FileNameEncoding::Install();
    if (argc >= 2)
        RunCommandLine(argc, argv);
    return wxEntry(argc, argv);
}
