#ifndef VIMETRA_GUI_FILELISTCTRL_H
#define VIMETRA_GUI_FILELISTCTRL_H

#include <functional>

#include <wx/listctrl.h>

// The window's list of files: one row per file (name, type, duration and a
// mark for a file not recognised or not whole), read from the owner's
// entries when a row is drawn, so that a list of thousands of files costs
// only the rows on screen.
class FileListCtrl : public wxListCtrl
{
public:
    // text(row, column) gives a cell's text.
    FileListCtrl(wxWindow* parent, wxWindowID id, std::function<wxString(long, long)> text);

    enum Column
    {
        NameColumn,
        TypeColumn,
        DurationColumn,
        MarkColumn
    };

protected:
    wxString OnGetItemText(long item, long column) const override;

private:
    std::function<wxString(long, long)> m_text;
};

#endif
