#ifndef VIMETRA_GUI_INFOFIELD_H
#define VIMETRA_GUI_INFOFIELD_H

#include <wx/textctrl.h>

class MyFrame;

// One read-only field of the window. Files dropped on it go to the frame:
// GTK's text entries take every drop over them for their own, even
// read-only ones, and would refuse files.
class InfoField : public wxTextCtrl
{
public:
    InfoField(wxWindow* parent, MyFrame* owner);

    void SetText(const wxString& text);
    void ClearText();
};

#endif
