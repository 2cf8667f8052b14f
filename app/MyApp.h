#ifndef VIMETRA_APP_MYAPP_H
#define VIMETRA_APP_MYAPP_H

#include <wx/app.h>

// The window face. The command-line face never creates this object (see
// main.cpp), so that it runs without a display and never starts GTK.
class MyApp : public wxApp
{
public:
    bool OnInit() override;
    // Creates the application object for the toolkit's start-up.
    static wxAppConsole* Create();
};

wxDECLARE_APP(MyApp);

#endif
