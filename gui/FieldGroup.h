#ifndef VIMETRA_GUI_FIELDGROUP_H
#define VIMETRA_GUI_FIELDGROUP_H

#include <vector>

#include <wx/string.h>

class InfoField;

// The fields that are filled, emptied or marked "n/a" together: the video
// values, the values of one audio track. Texts come in the order in which
// the fields were added.
class FieldGroup
{
public:
    void Add(InfoField* field) { m_fields.push_back(field); }
    void Show(const std::vector<wxString>& texts);
    void Clear();
    void ShowNotAvailable();
    const std::vector<InfoField*>& Fields() const { return m_fields; }

private:
    std::vector<InfoField*> m_fields;  // owned by their window
};

#endif
