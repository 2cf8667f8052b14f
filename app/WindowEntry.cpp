// Entry point of the window module. The program opens this module only when
// it starts without arguments or with --window, so the command line never
// loads the GUI toolkit's libraries.
#include <cstring>

#include <wx/app.h>

#include "app/FileNameEncoding.h"
#include "app/MyApp.h"

// argv is the program's: either the program's name alone, or the name,
// "--window" and the files or folders to list.
extern "C" __attribute__((visibility("default"))) int VimetraRunWindow(int argc, char** argv)
{
    int toolkitArgc = argc;
    if (argc >= 2 && std::strcmp(argv[1], "--window") == 0)
    {
        wxArrayString files;
        for (int i = 2; i < argc; ++i)
            files.push_back(FileNameEncoding::FromBytes(argv[i]));
        MyApp::SetFilesToOpen(files);
        // The toolkit sees the program's name only: the files are not for GTK's
        // option parser, nor a command line for MyApp::OnInit.
        toolkitArgc = 1;
    }
    wxApp::SetInitializerFunction(MyApp::Create);
    return wxEntry(toolkitArgc, argv);
}
