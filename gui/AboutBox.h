#ifndef VIMETRA_GUI_ABOUTBOX_H
#define VIMETRA_GUI_ABOUTBOX_H

#include <wx/dialog.h>

// "A Propos de Vimetra": the program's icon, its version and the libraries
// it uses, each line whole (a message box wraps the web addresses in the
// middle and GTK shows no icon in it). Not modal: a scan goes on while it is
// open, and the main window can still be closed.
class AboutBox : public wxDialog
{
public:
    explicit AboutBox(wxWindow* parent);

    static wxString Text();
};

#endif
