#include "gui/MyFrame.h"

#include <vector>

#include <wx/accel.h>
#include <wx/bitmap.h>
#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/file.h>
#include <wx/filedlg.h>
#include <wx/gauge.h>
#include <wx/msgdlg.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/toolbar.h>

#include "app/MyApp.h"
#include "formats/CAnalyser.h"
#include "gui/IconResource.h"
#include "gui/InfoField.h"
#include "gui/MyFileDropTarget.h"
#include "model/CMediaInfo.h"
#include "model/DerivedValues.h"
#include "report/Report.h"
#include "report/TextEncoding.h"

#include "gui/images/about.xpm"
#include "gui/images/close.xpm"
#include "gui/images/open.xpm"
#include "gui/images/save.xpm"

// clang-format off
wxBEGIN_EVENT_TABLE(MyFrame, wxFrame)
    EVT_MENU(ID_OPEN, MyFrame::OnOpen)
    EVT_MENU(ID_CLOSE, MyFrame::OnCloseFile)
    EVT_MENU(ID_SAVE, MyFrame::OnSave)
    EVT_MENU(ID_ABOUT, MyFrame::OnAbout)
    EVT_COMBOBOX(ID_AUDIO_TRACK, MyFrame::OnAudioTrack)
    EVT_DROP_FILES(MyFrame::OnDropFiles)
    EVT_BUTTON(ID_CANCEL_ANALYSIS, MyFrame::OnCancel)
    EVT_CLOSE(MyFrame::OnCloseWindow)
wxEND_EVENT_TABLE()
// clang-format on

namespace
{
wxString Ascii(const std::string& text)
{
    return wxString::FromAscii(text.c_str());
}
}

MyFrame::MyFrame(const wxString& title, MyApp* app)
    : wxFrame(nullptr, wxID_ANY, title, wxDefaultPosition, wxDefaultSize, wxCAPTION | wxSYSTEM_MENU | wxMINIMIZE_BOX),
      m_app(app),
      m_panel(nullptr),
      m_toolBar(nullptr),
      m_trackChoice(nullptr),
      m_gauge(nullptr),
      m_cancelButton(nullptr),
      m_info(nullptr),
      m_analyser(nullptr),
      m_closePending(false)
{
    SetIcon(IconResource::Load(wxS("video")));
    DragAcceptFiles(true);

    m_panel = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER);
    m_toolBar = new wxToolBar(m_panel, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                              wxTB_HORIZONTAL | wxTB_FLAT | wxTB_NODIVIDER | wxNO_BORDER, wxS("toolBar"));
    BuildToolBar();

    // Group "Général": the file, then its size and type side by side.
    wxStaticBoxSizer* general =
        new wxStaticBoxSizer(new wxStaticBox(m_panel, wxID_ANY, wxS("Général")), wxVERTICAL);
    general->Add(AddInfoRow(wxS("Fichier :"), m_general), 0, wxEXPAND | wxALL, 5);
    wxBoxSizer* sizeAndType = new wxBoxSizer(wxHORIZONTAL);
    sizeAndType->Add(AddInfoRow(wxS("Taille :"), m_general), 0, wxEXPAND | wxALL, 5);
    sizeAndType->Add(AddInfoRow(wxS("Type :"), m_general), 0, wxEXPAND | wxALL, 5);
    general->Add(sizeAndType, 0, wxEXPAND | wxALL, 0);

    wxStaticBoxSizer* video = new wxStaticBoxSizer(new wxStaticBox(m_panel, wxID_ANY, wxS("Video")), wxVERTICAL);
    video->Add(AddInfoRow(wxS("Durée :"), m_video), 0, wxEXPAND | wxALL, 5);
    video->Add(AddInfoRow(wxS("Résolution :"), m_video), 0, wxEXPAND | wxALL, 5);
    video->Add(AddInfoRow(wxS("Codec vidéo :"), m_video), 0, wxEXPAND | wxALL, 5);
    video->Add(AddInfoRow(wxS("Framerate :"), m_video), 0, wxEXPAND | wxALL, 5);
    video->Add(AddInfoRow(wxS("Bitrate :"), m_video), 0, wxEXPAND | wxALL, 5);
    video->Add(AddInfoRow(wxS("Qualité :"), m_video), 0, wxEXPAND | wxALL, 5);

    wxStaticBoxSizer* audio = new wxStaticBoxSizer(new wxStaticBox(m_panel, wxID_ANY, wxS("Audio")), wxVERTICAL);
    audio->Add(AddTrackChoiceRow(wxS("Choix de la piste audio :")), 0, wxEXPAND | wxALL, 5);
    audio->Add(AddInfoRow(wxS("Durée :"), m_audio), 0, wxEXPAND | wxALL, 5);
    audio->Add(AddInfoRow(wxS("Nombre de canaux :"), m_audio), 0, wxEXPAND | wxALL, 5);
    audio->Add(AddInfoRow(wxS("Codec audio :"), m_audio), 0, wxEXPAND | wxALL, 5);
    audio->Add(AddInfoRow(wxS("Fréquence :"), m_audio), 0, wxEXPAND | wxALL, 5);
    audio->Add(AddInfoRow(wxS("Bitrate :"), m_audio), 0, wxEXPAND | wxALL, 5);

    wxStaticBoxSizer* subtitles =
        new wxStaticBoxSizer(new wxStaticBox(m_panel, wxID_ANY, wxS("Sous-Titres")), wxVERTICAL);
    subtitles->Add(AddInfoRow(wxS("Nombre de pistes sous-titres :"), m_subtitles), 0, wxEXPAND | wxALL, 5);

    m_gauge = new wxGauge(m_panel, wxID_ANY, 100, wxDefaultPosition, wxSize(-1, 15), wxGA_HORIZONTAL | wxGA_SMOOTH,
                          wxDefaultValidator, wxS("gauge"));
    m_gauge->SetValue(0);
    m_cancelButton = new wxButton(m_panel, ID_CANCEL_ANALYSIS, wxS("Annuler"), wxDefaultPosition, wxDefaultSize,
                                  wxBU_EXACTFIT);
    m_cancelButton->Disable();

    // The button takes the row's full height; centring it as well would
    // change nothing, and the toolkit rejects the two flags together.
    wxBoxSizer* bottom = new wxBoxSizer(wxHORIZONTAL);
    bottom->Add(m_gauge, 1, wxALIGN_CENTER_VERTICAL, 0);
    bottom->Add(m_cancelButton, 0, wxEXPAND | wxLEFT, 5);

    wxBoxSizer* left = new wxBoxSizer(wxVERTICAL);
    left->Add(general, 0, wxEXPAND | wxALL, 5);
    left->Add(audio, 0, wxEXPAND | wxALL, 5);
    wxBoxSizer* right = new wxBoxSizer(wxVERTICAL);
    right->Add(video, 0, wxEXPAND | wxALL, 5);
    right->Add(subtitles, 0, wxEXPAND | wxALL, 5);
    right->Add(bottom, 0, wxEXPAND | wxALL, 5);
    wxGridSizer* grid = new wxGridSizer(0, 2, 0, 0);
    grid->Add(left, 0, wxEXPAND, 0);
    grid->Add(right, 0, wxEXPAND, 0);
    wxBoxSizer* main = new wxBoxSizer(wxVERTICAL);
    main->Add(m_toolBar, 0, wxEXPAND, 0);
    main->Add(grid, 0, wxEXPAND, 0);

    // The shortcuts live on the panel, so they work wherever the focus is
    // inside it.
    wxAcceleratorEntry keys[4];
    keys[0].Set(wxACCEL_CTRL, 'O', ID_OPEN);
    keys[1].Set(wxACCEL_CTRL, 'S', ID_SAVE);
    keys[2].Set(wxACCEL_CTRL, 'W', ID_CLOSE);
    keys[3].Set(wxACCEL_NORMAL, WXK_F1, ID_ABOUT);
    m_panel->SetAcceleratorTable(wxAcceleratorTable(4, keys));

    // The frame has no resizable border: the sizers' minimum is its size.
    m_panel->SetSizer(main);
    main->SetSizeHints(this);
    UpdateState();
}

MyFrame::~MyFrame()
{
    delete m_info;
    m_info = nullptr;
}

void MyFrame::BuildToolBar()
{
    m_toolBar->SetToolBitmapSize(wxSize(32, 32));
    const wxBitmap openImage(open_xpm);
    const wxBitmap closeImage(close_xpm);
    const wxBitmap saveImage(save_xpm);
    const wxBitmap aboutImage(about_xpm);
    m_toolBar->AddTool(ID_OPEN, wxEmptyString, openImage, wxNullBitmap, wxITEM_NORMAL, wxS("Ouvrir (Ctrl + O)"),
                       wxEmptyString);
    m_toolBar->AddTool(ID_CLOSE, wxEmptyString, closeImage, wxNullBitmap, wxITEM_NORMAL, wxS("Fermer (Ctrl + W)"),
                       wxEmptyString);
    m_toolBar->AddTool(ID_SAVE, wxEmptyString, saveImage, wxNullBitmap, wxITEM_NORMAL,
                       wxS("Enregistrer (Ctrl + S)"), wxEmptyString);
    m_toolBar->AddTool(ID_ABOUT, wxEmptyString, aboutImage, wxNullBitmap, wxITEM_NORMAL, wxS("A Propos... (F1)"),
                       wxEmptyString);
    m_toolBar->Realize();
}

wxBoxSizer* MyFrame::AddInfoRow(const wxString& label, FieldGroup& group)
{
    wxBoxSizer* row = new wxBoxSizer(wxHORIZONTAL);
    wxStaticText* text = new wxStaticText(m_panel, wxID_ANY, label);
    InfoField* field = new InfoField(m_panel, this);
    group.Add(field);
    row->Add(text, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 5);
    row->Add(field, 1, wxALIGN_CENTER_VERTICAL | wxLEFT, 5);
    return row;
}

wxBoxSizer* MyFrame::AddTrackChoiceRow(const wxString& label)
{
    wxBoxSizer* row = new wxBoxSizer(wxHORIZONTAL);
    wxStaticText* text = new wxStaticText(m_panel, wxID_ANY, label);
    m_trackChoice = new wxComboBox(m_panel, ID_AUDIO_TRACK, wxEmptyString, wxDefaultPosition, wxDefaultSize, 0,
                                   nullptr, wxCB_DROPDOWN | wxCB_READONLY);
    row->Add(text, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 5);
    row->Add(m_trackChoice, 1, wxALIGN_CENTER_VERTICAL | wxLEFT, 5);
    return row;
}

// ---------------------------------------------------------------------------
// Information panel

namespace
{
// The six video fields, in the order of their rows.
std::vector<wxString> VideoTexts(const CMediaInfo& info)
{
    return {CMediaInfo::DurationText(info.GetDuration()), Ascii(DerivedValues::Resolution(info)),
            TextEncoding::FromLatin1(info.GetVideoCodec()), Ascii(DerivedValues::FrameRate(info)),
            Ascii(DerivedValues::VideoBitrate(info)),       Ascii(DerivedValues::BitsPerPixel(info))};
}

// The five audio fields of one track, in the order of their rows.
std::vector<wxString> AudioTexts(const CMediaInfo& info, uint32_t track)
{
    return {CMediaInfo::DurationText(info.GetAudioDuration(track)), Ascii(DerivedValues::AudioChannels(info, track)),
            TextEncoding::FromLatin1(info.GetAudioCodec(track)), Ascii(DerivedValues::AudioSampleRate(info, track)),
            Ascii(DerivedValues::AudioBitrate(info, track))};
}
}

void MyFrame::UpdateDisplay()
{
    UpdateTitle();
    ShowGeneralInfo();
    m_trackChoice->Clear();

    if (m_info == nullptr)
    {
        m_video.Clear();
        m_audio.Clear();
        m_subtitles.Clear();
        return;
    }

    // A duration of 0 means no video, whatever the other fields hold.
    if (m_info->GetDuration() != 0)
        m_video.Show(VideoTexts(*m_info));
    else
        m_video.ShowNotAvailable();

    const uint32_t tracks = m_info->GetAudioTrackCount();
    for (uint32_t i = 1; i <= tracks; ++i)
        m_trackChoice->Append(wxString::Format(wxS("%lu"), static_cast<unsigned long>(i)));
    if (tracks >= 1)
    {
        // SetSelection raises no selection event: show the first track here.
        m_trackChoice->SetSelection(0);
        ShowAudioTrack(0);
    }
    else
    {
        m_audio.ShowNotAvailable();
    }

    m_subtitles.Show({Ascii(DerivedValues::SubtitleCount(*m_info))});
}

void MyFrame::UpdateTitle()
{
    if (m_currentFile.IsOk())
        SetTitle(wxS("Vimetra : ") + m_currentFile.GetFullName());
    else
        SetTitle(wxS("Vimetra"));
}

void MyFrame::ShowGeneralInfo()
{
    if (!m_currentFile.IsOk())
    {
        m_general.Clear();
        return;
    }

    // The length is 64-bit: a movie of more than 2 or 4 GiB keeps its size.
    // A file that cannot be opened any more (the toolkit logs why) shows
    // "n/a".
    const wxString path = m_currentFile.GetFullPath();
    wxFileOffset length = -1;
    wxFile file;
    if (file.Open(path, wxFile::read))
    {
        length = file.Length();
        file.Close();
    }
    m_general.Show({path, Ascii(DerivedValues::FileSize(static_cast<int64_t>(length))),
                    m_info != nullptr ? TextEncoding::FromLatin1(m_info->GetType()) : wxString()});
}

void MyFrame::ShowAudioTrack(uint32_t track)
{
    if (m_info == nullptr || track >= m_info->GetAudioTrackCount())
        m_audio.Clear();
    else
        m_audio.Show(AudioTexts(*m_info, track));
}

void MyFrame::OnAudioTrack(wxCommandEvent&)
{
    // Nothing selected gives -1, beyond every track: the fields are cleared.
    ShowAudioTrack(static_cast<uint32_t>(m_trackChoice->GetSelection()));
}

// ---------------------------------------------------------------------------
// Commands

void MyFrame::UpdateState()
{
    m_toolBar->EnableTool(ID_OPEN, !IsAnalysing());
    m_toolBar->EnableTool(ID_CLOSE, m_info != nullptr);
    m_toolBar->EnableTool(ID_SAVE, m_info != nullptr);
}

void MyFrame::AnalysePendingFile()
{
    m_analyser = new CAnalyser;
    UpdateState();

    // Only an Ogg scan uses the gauge, the button and the application: it
    // moves the gauge, enables "Annuler" while it runs and puts both back at
    // rest at its end. It yields to the event loop, so the handlers may run
    // inside this call.
    const wxFileName file(m_pendingFile);
    const bool ok = m_analyser->AnalyseFile(file, m_gauge, m_cancelButton, m_app);
    CMediaInfo* info = m_analyser->GetInfo();
    delete m_analyser;
    m_analyser = nullptr;

    if (m_closePending)
    {
        // The window is going: no result to show, no box to answer.
        delete info;
        Destroy();
        return;
    }
    if (ok)
    {
        delete m_info;
        m_info = info;
        m_currentFile = file;
        UpdateDisplay();
        UpdateState();
        return;
    }

    delete info;
    UpdateState();
    wxMessageDialog box(m_panel, wxS("Erreur : Format de fichier invalide"), wxS("Erreur"),
                        wxOK | wxICON_ERROR | wxCENTRE);
    box.ShowModal();
}

void MyFrame::OpenFile(const wxString& path)
{
    if (IsAnalysing())
        return;
    m_pendingFile.Assign(path);
    AnalysePendingFile();
}

void MyFrame::OnOpen(wxCommandEvent&)
{
    if (IsAnalysing())
        return;
    wxFileDialog dialog(this, wxS("Fichier à analyser"), wxEmptyString, wxEmptyString,
                        wxS("Tous les types supportés (*.avi;*.ogm;*.ogg;*.mp3;*.mpa;*.mp2)|"
                            "*.avi;*.ogm;*.ogg;*.mp3;*.mpa;*.mp2|"
                            "Fichiers AVI (*.avi)|*.avi|"
                            "Fichiers Ogg Media (*.ogm)|*.ogm|"
                            "Fichiers Ogg (*.ogg)|*.ogg|"
                            "Fichiers Mpeg Audio (*.mp3;*.mpa;*.mp2)|*.mp3;*.mpa;*.mp2|"
                            "Tous les fichiers (*)|*"),
                        wxFD_OPEN | wxFD_CHANGE_DIR);
    if (dialog.ShowModal() != wxID_OK)
        return;
    OpenFile(dialog.GetPath());
}

void MyFrame::OnDropFiles(wxDropFilesEvent& event)
{
    // Files dropped during an analysis are ignored (OpenFile), like a
    // second open; of several files only the first is analysed.
    if (event.GetNumberOfFiles() >= 1 && event.GetFiles() != nullptr)
        OpenFile(event.GetFiles()[0]);
}

void MyFrame::OnCloseFile(wxCommandEvent&)
{
    if (m_info == nullptr)
        return;
    delete m_info;
    m_info = nullptr;
    m_currentFile.Clear();
    UpdateDisplay();
    UpdateState();
}

void MyFrame::OnSave(wxCommandEvent&)
{
    if (m_info == nullptr)
        return;
    wxFileDialog dialog(this, wxS("Enregistrer les Information"), wxEmptyString, wxEmptyString,
                        wxS("Fichier texte (*.txt)|*.txt|Fichier XML (*.xml)|*.xml"),
                        wxFD_SAVE | wxFD_OVERWRITE_PROMPT | wxFD_CHANGE_DIR);
    if (dialog.ShowModal() != wxID_OK)
        return;
    // The file may have been closed while the dialog was open (an Ogg scan
    // runs the handlers nested).
    if (!m_currentFile.IsOk() || m_info == nullptr)
    {
        wxMessageDialog box(m_panel, wxS("Sauvegarde annulée : il n'y a pas d'informations à enregistrer"),
                            wxS("Attention"), wxOK | wxICON_INFORMATION | wxCENTRE);
        box.ShowModal();
        return;
    }

    // A target that cannot be created is logged by wxFile in its own words;
    // the record on show stays as it is.
    wxFile output;
    if (!output.Create(dialog.GetPath(), true, wxS_DEFAULT))
        return;
    // The kind follows the filter chosen, not the name's extension.
    const unsigned char kind = dialog.GetFilterIndex() == 1 ? ReportXml : ReportText;
    if (kind == ReportXml)
    {
        static const char declaration[] = "<?xml version=\"1.0\"?>\n";
        output.Write(declaration, sizeof(declaration) - 1);
    }
    WriteReport(output, kind, wxFileName(m_currentFile), *m_info);
    output.Close();
}

void MyFrame::OnAbout(wxCommandEvent&)
{
    const wxString text = wxS("Vimetra analyse les fichiers *.avi, Ogg et MPEG Audio.\n")
                          wxS("Version 0.1.0\n\n")
                          wxS("Site web : aucun pour l'instant\n\n")
                          wxS("Copyright (C) 2026 les développeurs de Vimetra\n")
                          wxS("\n")
                          wxS("Utilise les librairies :\n")
                          wxS("    - wxWindows sous wxWindows Library License (https://www.wxwidgets.org)\n")
                          wxS("    - libOgg et libVorbis sous BSD-like license (https://xiph.org)\n");
    wxMessageBox(text, wxS("A Propos de Vimetra"), wxOK | wxICON_INFORMATION | wxCENTRE, this);
}

void MyFrame::OnCancel(wxCommandEvent&)
{
    if (m_analyser != nullptr)
        m_analyser->Cancel();
}

void MyFrame::OnCloseWindow(wxCloseEvent& event)
{
    if (m_analyser == nullptr)
    {
        event.Skip();  // the toolkit's default: destroy the window
        return;
    }
    // The scan that runs below this handler still uses the gauge and the
    // button, and the toolkit's deferred destruction would happen at the
    // scan's next Yield. Stop the scan instead; AnalysePendingFile destroys
    // the window once it has returned.
    m_closePending = true;
    m_analyser->Cancel();
    if (event.CanVeto())
        event.Veto();
}
