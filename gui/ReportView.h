#ifndef VIMETRA_GUI_REPORTVIEW_H
#define VIMETRA_GUI_REPORTVIEW_H

#include <wx/dialog.h>

class wxTextCtrl;

// "Tout afficher": the whole text report of the file selected in the list,
// every track and tag included, in a read-only text that can be selected
// and copied. Not modal; it follows the selection while it is open.
class ReportView : public wxDialog
{
public:
    explicit ReportView(wxWindow* parent);

    // name: the file's name for the title; report: the text, or empty for
    // no file.
    void ShowReport(const wxString& name, const wxString& report);
    wxTextCtrl* Text() const { return m_text; }

private:
    wxTextCtrl* m_text;
};

#endif
