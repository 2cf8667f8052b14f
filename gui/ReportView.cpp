/*
 * Builds a modeless dialog around a read-only text that ShowReport refills on each call, so one
 * open dialog can serve several files in turn. It destroys itself on closing, so a plain pointer
 * kept to it would dangle.
 */
#include "gui/ReportView.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

ReportView::ReportView(wxWindow* parent)
    : wxDialog(parent, wxID_ANY, wxS("Rapport complet"), wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER)
{
    m_text = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                            wxTE_MULTILINE | wxTE_READONLY | wxTE_DONTWRAP | wxHSCROLL, wxDefaultValidator,
                            wxS("reportText"));
    m_text->SetMinSize(wxSize(GetCharWidth() * 72, GetCharHeight() * 30));
    wxBoxSizer* main = new wxBoxSizer(wxVERTICAL);
    main->Add(m_text, 1, wxEXPAND | wxALL, 10);
    main->Add(CreateSeparatedButtonSizer(wxCLOSE), 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 10);
    SetSizerAndFit(main);
    // Escape is turned into a press of the close button, and so ends in the same Destroy().
    SetEscapeId(wxID_CLOSE);
    // Modeless: Fermer, Échap and the close button end the view itself.
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Destroy(); }, wxID_CLOSE);
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { Destroy(); });
    CentreOnParent();
}

void ReportView::ShowReport(const wxString& name, const wxString& report)
{
    SetTitle(name.empty() ? wxString(wxS("Rapport complet")) : wxS("Rapport complet : ") + name);
    // ChangeValue, unlike SetValue, sends no text event.
    m_text->ChangeValue(report);
    // Each new report is shown from its top.
    m_text->SetInsertionPoint(0);
}
