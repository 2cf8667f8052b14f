#ifndef VIMETRA_APP_MYAPP_H
#define VIMETRA_APP_MYAPP_H

#include <wx/app.h>
#include <wx/arrstr.h>

// The window face. The command-line face never creates this object (see
// main.cpp), so that it runs without a display and never starts GTK.
class MyApp : public wxApp
{
public:
    bool OnInit() override;
    // Creates the application object for the toolkit's start-up.
    static wxAppConsole* Create();

    // The files that the window lists as soon as it is shown ("vimetra
    // --window FILE...", a file manager's "Open with").
    static void SetFilesToOpen(const wxArrayString& paths);

    // The user's locale, from the environment, for everything but numbers:
    // GTK's dialogs and the toolkit's own messages speak the user's language
    // (the toolkit's translations), and the C library's character set is the
    // one the command line writes its reports in. Numbers keep the full stop
    // of the reports.
    static void UseUserLocale();
};

wxDECLARE_APP(MyApp);

#endif
