#include "gui/MyFileDropTarget.h"

#include "gui/MyFrame.h"

MyFileDropTarget::MyFileDropTarget(MyFrame* owner) : m_owner(owner)
{
}

bool MyFileDropTarget::OnDropFiles(wxCoord, wxCoord, const wxArrayString& files)
{
    if (files.empty())
        return false;
    // The files are listed after the drop has been answered, so that the
    // program they came from is not kept waiting by a folder's walk.
    const wxArrayString paths = files;
    MyFrame* owner = m_owner;
    owner->CallAfter([owner, paths] { owner->OpenFiles(paths); });
    return true;
}
