// Entry point of the window module. The program opens this module only when
// it starts without arguments, so the command line never loads the GUI
// toolkit's libraries.
#include <wx/app.h>

#include "app/MyApp.h"

extern "C" __attribute__((visibility("default"))) int VimetraRunWindow(int argc, char** argv)
{
    wxApp::SetInitializerFunction(MyApp::Create);
    return wxEntry(argc, argv);
}
