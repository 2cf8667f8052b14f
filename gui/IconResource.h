#ifndef VIMETRA_GUI_ICONRESOURCE_H
#define VIMETRA_GUI_ICONRESOURCE_H

#include <wx/icon.h>
#include <wx/string.h>

// The program's named icons. Linux has no resource section in executables,
// so the icons are XPM data compiled into the program and looked up here by
// the names that a resource script would give them.
class IconResource
{
public:
    // The icon of that name, or an invalid icon when there is none.
    static wxIcon Load(const wxString& name);
};

#endif
