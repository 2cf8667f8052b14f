/*
 * Builds a modeless dialog that shows an icon beside one static text, with an OK button below
 * them. The constructor takes its text from Text(), which reads the format names from the registry
 * on each call, so the list follows the registered formats.
 */
#include "gui/AboutBox.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

#include "formats/FormatRegistry.h"
#include "gui/IconResource.h"

AboutBox::AboutBox(wxWindow* parent) : wxDialog(parent, wxID_ANY, wxS("A Propos de Vimetra"))
{
    wxBoxSizer* top = new wxBoxSizer(wxHORIZONTAL);
    wxStaticBitmap* icon = new wxStaticBitmap(this, wxID_ANY, wxBitmap(IconResource::Load(wxS("video"))));
    top->Add(icon, 0, wxALL, 10);
    // A static text breaks lines only where the text has them.
    top->Add(new wxStaticText(this, wxID_ANY, Text()), 1, wxALL, 10);
    wxBoxSizer* main = new wxBoxSizer(wxVERTICAL);
    main->Add(top, 1, wxEXPAND);
    main->Add(CreateSeparatedButtonSizer(wxOK), 0, wxEXPAND | wxALL, 10);
    SetSizerAndFit(main);
    // Escape acts as a press of OK and so reaches the same Destroy.
    SetEscapeId(wxID_OK);
    // Modeless: OK and the close button end the box itself.
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Destroy(); }, wxID_OK);
    // Destroy on a top-level window puts the deletion off until pending events are handled, so a
    // handler of the box may call it. The box must therefore be created with new.
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { Destroy(); });
    CentreOnParent();
}

wxString AboutBox::Text()
{
    // Every family of the registry, by its name, a few to a line.
    wxString families;
    wxString line;
    const std::vector<FormatRow>& rows = FormatRegistry::Rows();
    for (size_t i = 0; i < rows.size(); ++i)
    {
        const wxString name = wxString::FromUTF8(rows[i].name);
        const wxString piece = i + 1 == rows.size() ? wxS("et ") + name + wxS(".") : name + wxS(",");
        // The 64 characters count the separating space but not the indent of four. A line of 58
        // takes a piece of 5 (58 + 1 + 5 = 64) and is closed before a piece of 6. A longer first
        // piece stays whole, since the test passes over an empty line.
        if (!line.empty() && line.length() + 1 + piece.length() > 64)
        {
            families += wxS("    ") + line + wxS("\n");
            line.clear();
        }
        line += (line.empty() ? wxS("") : wxS(" ")) + piece;
    }
    families += wxS("    ") + line + wxS("\n");
    return wxS("Vimetra analyse les fichiers :\n") + families +
           wxS("Version 0.1.0\n\n")
           wxS("Site web : aucun pour l'instant\n\n")
           wxS("Copyright (C) 2026 les développeurs de Vimetra\n")
           wxS("\n")
           wxS("Utilise les librairies :\n")
           wxS("    - wxWindows sous wxWindows Library License (https://www.wxwidgets.org)\n")
           wxS("    - libOgg et libVorbis sous BSD-like license (https://xiph.org)\n")
           wxS("    - libFLAC, opusfile, libtheora et libspeex sous BSD-like license (https://xiph.org)\n")
           wxS("    - libEBML et libMatroska sous LGPL (https://www.matroska.org)\n")
           wxS("    - libwavpack sous BSD-like license (https://www.wavpack.com)\n")
           wxS("    - JSON for Modern C++ sous licence MIT (https://github.com/nlohmann/json)");
}
