#include "gui/MyFileDropTarget.h"

#include <wx/event.h>
#include <wx/window.h>

MyFileDropTarget::MyFileDropTarget(wxWindow* receiver) : m_receiver(receiver)
{
}

bool MyFileDropTarget::OnDropFiles(wxCoord, wxCoord, const wxArrayString& files)
{
    if (files.empty())
        return false;
    // The event owns and frees the array.
    wxString* names = new wxString[files.size()];
    for (size_t i = 0; i < files.size(); ++i)
        names[i] = files[i];
    wxDropFilesEvent event(wxEVT_DROP_FILES, static_cast<int>(files.size()), names);
    event.SetEventObject(m_receiver);
    return m_receiver->HandleWindowEvent(event);
}
