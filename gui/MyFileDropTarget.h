#ifndef VIMETRA_GUI_MYFILEDROPTARGET_H
#define VIMETRA_GUI_MYFILEDROPTARGET_H

#include <wx/dnd.h>

class MyFrame;

// Lists the files dropped on a control in the frame, as a drop on the frame
// itself does.
class MyFileDropTarget : public wxFileDropTarget
{
public:
    explicit MyFileDropTarget(MyFrame* owner);
    bool OnDropFiles(wxCoord x, wxCoord y, const wxArrayString& files) override;

private:
    MyFrame* m_owner;  // not owned; outlives the control
};

#endif
