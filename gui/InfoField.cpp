#include "gui/InfoField.h"

#include <wx/clipbrd.h>
#include <wx/dcclient.h>

#include "gui/MyFileDropTarget.h"

namespace
{
// The entry's frame and inner padding, which the text cannot use (GTK's
// themes put 6 to 9 pixels on each side).
const int kPadding = 24;

// text with its middle replaced by "…" so that it fits width pixels: as
// many characters as fit, half from the start and half from the end.
wxString ShortenInTheMiddle(const wxString& text, const wxDC& dc, int width)
{
    if (dc.GetTextExtent(text).x <= width)
        return text;
    const auto keep = [&](size_t n) { return text.Left(n / 2) + wxString(wxS("\u2026")) + text.Right(n - n / 2); };
    size_t fits = 0;
    size_t tooMany = text.length();
    while (tooMany - fits > 1)
    {
        const size_t n = (fits + tooMany) / 2;
        if (dc.GetTextExtent(keep(n)).x <= width)
            fits = n;
        else
            tooMany = n;
    }
    return keep(fits);
}
}

InfoField::InfoField(wxWindow* parent, MyFrame* owner, int minChars)
    : wxTextCtrl(parent, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, wxTE_READONLY)
{
    if (minChars > 0)
        SetMinSize(wxSize(GetCharWidth() * minChars + kPadding, -1));
    // An arrow, not the text cursor: nothing here can be typed.
    SetCursor(wxCursor(wxCURSOR_ARROW));
    SetDropTarget(new MyFileDropTarget(owner));
    Bind(wxEVT_SIZE, &InfoField::OnSize, this);
    Bind(wxEVT_TEXT_COPY, &InfoField::OnCopy, this);
}

void InfoField::CopyFullText() const
{
    if (m_full.empty() || !wxTheClipboard->Open())
        return;
    wxTheClipboard->SetData(new wxTextDataObject(m_full));
    wxTheClipboard->Close();
}

void InfoField::OnCopy(wxClipboardTextEvent& event)
{
    // A part of a text that fits is copied as selected; the shortened text
    // would give "…" for the middle: the whole text is copied instead.
    if (GetValue() == m_full)
    {
        event.Skip();
        return;
    }
    CopyFullText();
}

void InfoField::SetText(const wxString& text)
{
    m_full = text;
    ShowFitting();
}

void InfoField::ClearText()
{
    SetText(wxString());
}

void InfoField::ShowFitting()
{
    const int width = GetClientSize().x - kPadding;
    wxString shown = m_full;
    if (width > 0 && !m_full.empty())
    {
        wxClientDC dc(this);
        dc.SetFont(GetFont());
        shown = ShortenInTheMiddle(m_full, dc, width);
    }
    if (shown != GetValue())
        ChangeValue(shown);
    if (shown != m_full)
        SetToolTip(m_full);
    else
        UnsetToolTip();
}

void InfoField::OnSize(wxSizeEvent& event)
{
    ShowFitting();
    event.Skip();
}
