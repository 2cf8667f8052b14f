/*
 * Each call makes one pass over the stored field pointers.
 */
#include "gui/FieldGroup.h"

#include "gui/InfoField.h"
#include "model/DerivedValues.h"

void FieldGroup::Show(const std::vector<wxString>& texts)
{
    // With 5 fields and 3 texts the last two fields are blanked; texts beyond the last field are
    // ignored.
    for (size_t i = 0; i < m_fields.size(); ++i)
        m_fields[i]->SetText(i < texts.size() ? texts[i] : wxString());
}

void FieldGroup::Clear()
{
    for (InfoField* field : m_fields)
        field->ClearText();
}

void FieldGroup::ShowNotAvailable()
{
    const wxString none = wxString::FromAscii(DerivedValues::NotAvailable);
    for (InfoField* field : m_fields)
        field->SetText(none);
}
