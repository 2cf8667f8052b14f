#ifndef VIMETRA_GUI_MYFILEDROPTARGET_H
#define VIMETRA_GUI_MYFILEDROPTARGET_H

#include <wx/dnd.h>

// Hands files dropped on one control to another window (the frame) as the
// drop-files event that the frame gets for a drop on itself. GTK's text
// entries take every drop over them for their own, even read-only ones, and
// refuse files: without this, a drop over a field would be lost.
class MyFileDropTarget : public wxFileDropTarget
{
public:
    explicit MyFileDropTarget(wxWindow* receiver);
    bool OnDropFiles(wxCoord x, wxCoord y, const wxArrayString& files) override;

private:
    wxWindow* m_receiver;  // not owned; outlives the control
};

#endif
