#include "gui/IconResource.h"

#include "gui/images/video.xpm"

wxIcon IconResource::Load(const wxString& name)
{
    // "video": the window icon, one 32x32 image with 256 colours.
    if (name == wxS("video"))
        return wxIcon(video_xpm);
    return wxIcon();
}
