#ifndef VIMETRA_GUI_INFOFIELD_H
#define VIMETRA_GUI_INFOFIELD_H

#include <wx/textctrl.h>

class MyFrame;

// One read-only field of the window. A text too wide for it is shortened in
// the middle ("/home/…/Vacances 2024/plage.ogm"), so that both ends stay in
// sight, and the whole text is then its tooltip. Files dropped on it go to
// the frame: GTK's text entries take every drop over them for their own,
// even read-only ones, and would refuse files. Copying a shortened field
// copies its whole text.
class InfoField : public wxTextCtrl
{
public:
    // A field at least minChars average characters wide (0: the default).
    InfoField(wxWindow* parent, MyFrame* owner, int minChars = 0);

    void SetText(const wxString& text);
    void ClearText();
    // The whole text, shortened or not.
    const wxString& GetFullText() const { return m_full; }
    // Puts the whole text on the clipboard, never the shortened one.
    void CopyFullText() const;

private:
    void OnCopy(wxClipboardTextEvent& event);
    void ShowFitting();
    void OnSize(wxSizeEvent& event);

    wxString m_full;
};

#endif
