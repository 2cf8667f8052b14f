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
    // Named here, not only through the static initialiser, so that the
    // linker keeps the application class from the static library.
    wxApp::SetInitializerFunction(MyApp::Create);
    return wxEntry(argc, argv);
}
