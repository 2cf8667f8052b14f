#include "gui/InfoField.h"

#include "gui/MyFileDropTarget.h"

InfoField::InfoField(wxWindow* parent, MyFrame* owner)
    : wxTextCtrl(parent, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, wxTE_READONLY)
{
    SetDropTarget(new MyFileDropTarget(owner));
}

void InfoField::SetText(const wxString& text)
{
    ChangeValue(text);
}

void InfoField::ClearText()
{
    ChangeValue(wxEmptyString);
}
