/*
 * Serves a virtual list: wxWidgets asks for the cells it draws through OnGetItemText, which passes
 * row and column to the owner's function.
 */
#include "gui/FileListCtrl.h"

FileListCtrl::FileListCtrl(wxWindow* parent, wxWindowID id, std::function<wxString(long, long)> text)
    : wxListCtrl(parent, id, wxDefaultPosition, wxDefaultSize,
                 wxLC_REPORT | wxLC_VIRTUAL | wxLC_SINGLE_SEL | wxLC_HRULES | wxBORDER_SUNKEN, wxDefaultValidator,
                 wxS("fileList")),
      m_text(std::move(text))
{
    const int c = GetCharWidth();
    // Appended in the order of Column, whose values are the column numbers.
    AppendColumn(wxS("Fichier"), wxLIST_FORMAT_LEFT, 40 * c);
    AppendColumn(wxS("Type"), wxLIST_FORMAT_LEFT, 17 * c);
    AppendColumn(wxS("Durée"), wxLIST_FORMAT_LEFT, 15 * c);
    AppendColumn(wxS("État"), wxLIST_FORMAT_LEFT, 22 * c);
}

wxString FileListCtrl::OnGetItemText(long item, long column) const
{
    return m_text(item, column);
}
