// Entry point of the window module. The program opens this module only when
// it starts without arguments or with --window, so the command line never
// loads the GUI toolkit's libraries.
#include <cstring>

#include <wx/app.h>

#include "app/FileNameEncoding.h"
#include "app/MyApp.h"

// argv is the program's: either the program's name alone, or the name,
// "--window" and at most one file (further arguments are ignored, as a
// drop of several files opens the first).
extern "C" __attribute__((visibility("default"))) int VimetraRunWindow(int argc, char** argv)
{
    int toolkitArgc = argc;
    if (argc >= 2 && std::strcmp(argv[1], "--window") == 0)
    {
        if (argc >= 3)
            MyApp::SetFileToOpen(FileNameEncoding::FromBytes(argv[2]));
        // The toolkit sees the program's name only: the file is not for GTK's
        // option parser, nor a command line for MyApp::OnInit.
        toolkitArgc = 1;
    }
    wxApp::SetInitializerFunction(MyApp::Create);
    return wxEntry(toolkitArgc, argv);
}
