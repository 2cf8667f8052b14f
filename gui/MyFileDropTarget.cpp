#include "gui/MyFileDropTarget.h"

#include "gui/MyFrame.h"

MyFileDropTarget::MyFileDropTarget(MyFrame* owner) : m_owner(owner)
{
}

bool MyFileDropTarget::OnDropFiles(wxCoord, wxCoord, const wxArrayString& files)
{
    if (files.empty() || m_owner->IsAnalysing())
        return false;
    // The analysis runs after the drop has been answered, so that the
    // program the file came from is not kept waiting by a long scan.
    const wxString path = files[0];
    MyFrame* owner = m_owner;
    owner->CallAfter([owner, path] { owner->OpenFile(path); });
    return true;
}
