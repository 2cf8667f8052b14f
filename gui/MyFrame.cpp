#include "gui/MyFrame.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include <wx/accel.h>
#include <wx/dialog.h>
#include <wx/filefn.h>
#include <wx/log.h>
#include <wx/bitmap.h>
#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/file.h>
#include <wx/filedlg.h>
#include <wx/msgdlg.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/toolbar.h>

#include "app/MyApp.h"
#include "gui/AboutBox.h"
#include "formats/CAnalyser.h"
#include "formats/FormatRegistry.h"
#include "gui/IconResource.h"
#include "gui/InfoField.h"
#include "gui/MyFileDropTarget.h"
#include "gui/ProgressGauge.h"
#include "model/CMediaInfo.h"
#include "model/DerivedValues.h"
#include "report/ReportWriter.h"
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
    EVT_MENU(ID_CANCEL_ANALYSIS, MyFrame::OnCancel)
    EVT_CLOSE(MyFrame::OnCloseWindow)
wxEND_EVENT_TABLE()
// clang-format on

namespace
{
wxString Ascii(const std::string& text)
{
    return wxString::FromAscii(text.c_str());
}

// A file name for people: the bytes of a name that is not valid UTF-8 come
// from the file-name converter as private-use characters (U+100000 plus the
// byte), which no font draws; they are shown as U+FFFD, as GTK's own file
// dialogs do.
wxString ForDisplay(const wxString& name)
{
    wxString shown;
    for (wxUniChar c : name)
        shown += c.GetValue() >= 0x100000 && c.GetValue() < 0x100100 ? wxUniChar(0xFFFD) : c;
    return shown;
}

// One filter of a file dialog: "Fichiers FLAC (*.flac)|*.flac".
wxString FilterEntry(const char* label, const wxString& patterns)
{
    return wxString::FromUTF8(label) + wxS(" (") + patterns + wxS(")|") + patterns;
}

// The families in the order that the open dialog has always shown them (the
// registry's order is the probe's); a family not named here comes after
// them, in the registry's order.
const char* const kOpenDialogOrder[] = {"AVI",  "Ogg",  "MPEG audio", "MP4 / QuickTime", "Matroska", "ASF",
                                        "FLAC", "WAVE", "AIFF"};

size_t OpenDialogRank(const FormatRow& row)
{
    const char* const* end = std::end(kOpenDialogOrder);
    return std::find_if(std::begin(kOpenDialogOrder), end,
                        [&](const char* name) { return std::strcmp(name, row.name) == 0; }) -
           std::begin(kOpenDialogOrder);
}

// Every type that the analysers know first, then one filter per filter of
// each row of the registry, then every file.
wxString OpenFilter()
{
    std::vector<const FormatRow*> rows;
    for (const FormatRow& row : FormatRegistry::Rows())
        rows.push_back(&row);
    std::stable_sort(rows.begin(), rows.end(), [](const FormatRow* a, const FormatRow* b) {
        return OpenDialogRank(*a) < OpenDialogRank(*b);
    });
    wxString all;
    wxString families;
    for (const FormatRow* row : rows)
    {
        for (const FormatRow::Filter& filter : row->filters)
        {
            wxString patterns;
            for (const char* extension : filter.extensions)
                patterns += (patterns.empty() ? wxS("*.") : wxS(";*.")) + wxString::FromAscii(extension);
            all += (all.empty() ? wxS("") : wxS(";")) + patterns;
            families += wxS("|") + FilterEntry(filter.label, patterns);
        }
    }
    return wxS("Tous les types supportés|") + all + families + wxS("|Tous les fichiers (*)|*");
}

// The save dialog's filters, one per report writer in the table's order:
// "Fichier texte (*.txt)|*.txt|Fichier XML (*.xml)|*.xml".
wxString SaveFilter()
{
    wxString filter;
    for (const ReportWriter& writer : ReportWriter::Rows())
    {
        if (!filter.empty())
            filter += wxS("|");
        filter += FilterEntry(writer.filterLabel, wxS("*.") + wxString::FromAscii(writer.extension));
    }
    return filter;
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
      m_interrupted(false),
      m_cancelRequested(false),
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
    general->Add(AddInfoRow(wxS("Fichier :"), m_general, 40), 0, wxEXPAND | wxALL, 5);
    wxBoxSizer* sizeAndType = new wxBoxSizer(wxHORIZONTAL);
    sizeAndType->Add(AddInfoRow(wxS("Taille :"), m_general, 12), 0, wxEXPAND | wxALL, 5);
    sizeAndType->Add(AddInfoRow(wxS("Type :"), m_general, 15), 0, wxEXPAND | wxALL, 5);
    general->Add(sizeAndType, 0, wxEXPAND | wxALL, 0);

    wxStaticBoxSizer* video = new wxStaticBoxSizer(new wxStaticBox(m_panel, wxID_ANY, wxS("Video")), wxVERTICAL);
    video->Add(AddInfoRow(wxS("Durée :"), m_video), 0, wxEXPAND | wxALL, 5);
    video->Add(AddInfoRow(wxS("Résolution :"), m_video), 0, wxEXPAND | wxALL, 5);
    video->Add(AddInfoRow(wxS("Codec vidéo :"), m_video, 26), 0, wxEXPAND | wxALL, 5);
    video->Add(AddInfoRow(wxS("Framerate :"), m_video), 0, wxEXPAND | wxALL, 5);
    video->Add(AddInfoRow(wxS("Bitrate :"), m_video), 0, wxEXPAND | wxALL, 5);
    video->Add(AddInfoRow(wxS("Qualité :"), m_video), 0, wxEXPAND | wxALL, 5);

    wxStaticBoxSizer* audio = new wxStaticBoxSizer(new wxStaticBox(m_panel, wxID_ANY, wxS("Audio")), wxVERTICAL);
    audio->Add(AddTrackChoiceRow(wxS("Choix de la piste audio :")), 0, wxEXPAND | wxALL, 5);
    audio->Add(AddInfoRow(wxS("Durée :"), m_audio), 0, wxEXPAND | wxALL, 5);
    audio->Add(AddInfoRow(wxS("Nombre de canaux :"), m_audio), 0, wxEXPAND | wxALL, 5);
    audio->Add(AddInfoRow(wxS("Codec audio :"), m_audio, 26), 0, wxEXPAND | wxALL, 5);
    audio->Add(AddInfoRow(wxS("Fréquence :"), m_audio), 0, wxEXPAND | wxALL, 5);
    audio->Add(AddInfoRow(wxS("Bitrate :"), m_audio), 0, wxEXPAND | wxALL, 5);

    wxStaticBoxSizer* subtitles =
        new wxStaticBoxSizer(new wxStaticBox(m_panel, wxID_ANY, wxS("Sous-Titres")), wxVERTICAL);
    subtitles->Add(AddInfoRow(wxS("Nombre de pistes sous-titres :"), m_subtitles), 0, wxEXPAND | wxALL, 5);

    m_gauge = new ProgressGauge(m_panel);
    m_cancelButton = new wxButton(m_panel, ID_CANCEL_ANALYSIS, wxS("Annuler"), wxDefaultPosition, wxDefaultSize,
                                  wxBU_EXACTFIT);
    m_cancelButton->Disable();

    // The button takes the row's full height; centring it as well would
    // change nothing, and the toolkit rejects the two flags together.
    wxBoxSizer* bottom = new wxBoxSizer(wxHORIZONTAL);
    bottom->Add(m_gauge->GetView(), 1, wxALIGN_CENTER_VERTICAL, 0);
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

    // The shortcuts live on the frame, so they work wherever the focus is,
    // also when the focused control was disabled under it (Annuler at the
    // end of a scan) and the focus fell to the frame. Escape is Annuler.
    wxAcceleratorEntry keys[5];
    keys[0].Set(wxACCEL_CTRL, 'O', ID_OPEN);
    keys[1].Set(wxACCEL_CTRL, 'S', ID_SAVE);
    keys[2].Set(wxACCEL_CTRL, 'W', ID_CLOSE);
    keys[3].Set(wxACCEL_NORMAL, WXK_F1, ID_ABOUT);
    keys[4].Set(wxACCEL_NORMAL, WXK_ESCAPE, ID_CANCEL_ANALYSIS);
    SetAcceleratorTable(wxAcceleratorTable(5, keys));

    // Tab goes down the left column, then down the right one, as the eye
    // does; the fields were created group by group, Video before Audio.
    std::vector<wxWindow*> order(m_general.Fields().begin(), m_general.Fields().end());
    order.push_back(m_trackChoice);
    order.insert(order.end(), m_audio.Fields().begin(), m_audio.Fields().end());
    order.insert(order.end(), m_video.Fields().begin(), m_video.Fields().end());
    order.insert(order.end(), m_subtitles.Fields().begin(), m_subtitles.Fields().end());
    order.push_back(m_cancelButton);
    for (size_t i = 1; i < order.size(); ++i)
        order[i]->MoveAfterInTabOrder(order[i - 1]);

    // The frame has no resizable border: the sizers' minimum is its size.
    m_panel->SetSizer(main);
    main->SetSizeHints(this);
    UpdateState();
    m_trackChoice->SetFocus();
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

wxBoxSizer* MyFrame::AddInfoRow(const wxString& label, FieldGroup& group, int minChars)
{
    wxBoxSizer* row = new wxBoxSizer(wxHORIZONTAL);
    wxStaticText* text = new wxStaticText(m_panel, wxID_ANY, label);
    InfoField* field = new InfoField(m_panel, this, minChars);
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
    // Without a window manager the title is nowhere on screen; the file
    // field names the file as well.
    if (IsAnalysing())
        SetTitle(wxS("Vimetra : analyse de ") + ForDisplay(m_pendingFile.GetFullName()) + wxS("\u2026"));
    else if (m_currentFile.IsOk() && m_interrupted)
        SetTitle(wxS("Vimetra : ") + ForDisplay(m_currentFile.GetFullName()) + wxS(" (analyse interrompue)"));
    else if (m_currentFile.IsOk())
        SetTitle(wxS("Vimetra : ") + ForDisplay(m_currentFile.GetFullName()));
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
    // A file that cannot be opened any more shows "n/a".
    const wxString path = m_currentFile.GetFullPath();
    wxFileOffset length = -1;
    wxFile file;
    wxLogNull quiet;
    if (file.Open(path, wxFile::read))
    {
        length = file.Length();
        file.Close();
    }
    m_general.Show({ForDisplay(path), Ascii(DerivedValues::FileSize(static_cast<int64_t>(length))),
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
    m_gauge->ShowFigure(IsAnalysing());
    UpdateTitle();
    KeepFocusUsable();
}

void MyFrame::KeepFocusUsable()
{
    // A focused control that became disabled leaves the focus nowhere
    // (GTK then hands the frame no key at all): put it on the track list,
    // which is never disabled and, unlike a field, shows no text cursor.
    wxWindow* focus = FindFocus();
    if (IsActive() && (focus == nullptr || !focus->IsEnabled()))
        m_trackChoice->SetFocus();
}

void MyFrame::ShowError(const wxString& text)
{
    wxMessageDialog box(m_panel, text, wxS("Erreur"), wxOK | wxICON_ERROR | wxCENTRE);
    box.ShowModal();
}

void MyFrame::AnalysePendingFile()
{
    m_analyser = new CAnalyser;
    m_cancelRequested = false;
    UpdateState();

    // Only an Ogg scan uses the gauge, the button and the application: it
    // moves the gauge, enables "Annuler" while it runs and puts both back at
    // rest at its end. It yields to the event loop, so the handlers may run
    // inside this call. Failed openings are told in the window's own words
    // (OpenFile), not in the toolkit's log.
    const wxFileName file(m_pendingFile);
    bool ok;
    {
        wxLogNull quiet;
        ok = m_analyser->AnalyseFile(file, m_gauge, m_cancelButton, m_app);
    }
    CMediaInfo* info = m_analyser->GetInfo();
    delete m_analyser;
    m_analyser = nullptr;

    if (m_closePending)
    {
        // The window is going: no result to show, no box to answer.
        delete info;
        UpdateState();
        Destroy();
        return;
    }
    if (ok)
    {
        delete m_info;
        m_info = info;
        m_currentFile = file;
        // Annuler stops a scan early with what it read so far: say so, as
        // long as that record is on show.
        m_interrupted = m_cancelRequested;
        UpdateDisplay();
        UpdateState();
        return;
    }

    delete info;
    UpdateState();
    ShowError(wxS("Erreur : Format de fichier invalide"));
}

void MyFrame::OpenFile(const wxString& path)
{
    if (IsAnalysing())
        return;
    // A relative name (from the command line) is shown as the full path,
    // as the reports name it.
    wxFileName name(path);
    name.Normalize(wxPATH_NORM_ABSOLUTE | wxPATH_NORM_DOTS | wxPATH_NORM_TILDE);
    const wxString shown = ForDisplay(name.GetFullPath());
    if (wxDirExists(name.GetFullPath()))
    {
        ShowError(wxString::Format(wxS("\u00ab %s \u00bb est un dossier : choisissez un fichier."), shown));
        return;
    }
    if (!wxFileName::Exists(name.GetFullPath(), wxFILE_EXISTS_ANY))
    {
        ShowError(wxString::Format(wxS("Le fichier \u00ab %s \u00bb n'existe pas."), shown));
        return;
    }
    if (!wxFile::Access(name.GetFullPath(), wxFile::read))
    {
        ShowError(wxString::Format(wxS("Le fichier \u00ab %s \u00bb ne peut pas \u00eatre lu : "
                                       "vous n'avez pas le droit de le lire."),
                                   shown));
        return;
    }
    m_pendingFile = name;
    AnalysePendingFile();
}

void MyFrame::OnOpen(wxCommandEvent&)
{
    if (IsAnalysing())
        return;
    wxFileDialog dialog(this, wxS("Fichier à analyser"), wxEmptyString, wxEmptyString, OpenFilter(),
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
    m_interrupted = false;
    m_currentFile.Clear();
    UpdateDisplay();
    UpdateState();
}

void MyFrame::OnSave(wxCommandEvent&)
{
    if (m_info == nullptr)
        return;
    // A scan stopped by Annuler gave the start of the file only: its
    // durations and bitrates are wrong for the file, and a report holds no
    // word to say so. It is not written.
    if (m_interrupted)
    {
        wxMessageDialog box(m_panel,
                            wxS("L'analyse de ") + ForDisplay(m_currentFile.GetFullName()) +
                                wxS(" a été interrompue : ses durées et ses débits ne valent que pour le début "
                                    "du fichier. Ouvrez-le de nouveau pour l'analyser en entier, puis "
                                    "enregistrez."),
                            wxS("Enregistrement impossible"), wxOK | wxICON_WARNING | wxCENTRE);
        box.ShowModal();
        return;
    }

    // The analysed file's name, with the extension of the first filter.
    const std::vector<ReportWriter>& writers = ReportWriter::Rows();
    wxFileName proposed(m_currentFile);
    proposed.SetExt(wxString::FromAscii(writers.front().extension));
    wxFileDialog dialog(this, wxS("Enregistrer les Information"), wxEmptyString, proposed.GetFullName(),
                        SaveFilter(), wxFD_SAVE | wxFD_OVERWRITE_PROMPT | wxFD_CHANGE_DIR);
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

    // The kind follows the filter chosen, not the name's extension; a name
    // without one gets the filter's. The dialog asked about replacing the
    // name as typed only, so a name so completed is asked about here.
    const int index = dialog.GetFilterIndex();
    const ReportWriter& writer =
        index > 0 && static_cast<size_t>(index) < writers.size() ? writers[index] : writers.front();
    wxFileName target(dialog.GetPath());
    if (!target.HasExt())
    {
        target.SetExt(wxString::FromAscii(writer.extension));
        if (target.Exists(wxFILE_EXISTS_ANY))
        {
            wxMessageDialog ask(m_panel,
                                wxS("Le fichier \u00ab ") + ForDisplay(target.GetFullName()) +
                                    wxS(" \u00bb existe déjà. Voulez-vous le remplacer ?"),
                                wxS("Enregistrer les Information"), wxYES_NO | wxNO_DEFAULT | wxICON_QUESTION | wxCENTRE);
            if (ask.ShowModal() != wxID_YES)
                return;
        }
    }

    // The document that the command line writes for this file alone.
    const std::string document = writer.Document(m_currentFile, *m_info);
    const wxString path = target.GetFullPath();
    wxFile output;
    bool written;
    {
        wxLogNull quiet;
        written = output.Create(path, true, wxS_DEFAULT) &&
                  output.Write(document.data(), document.size()) == document.size() && output.Close();
    }
    if (!written)
        ShowError(wxS("Le rapport n'a pas pu être écrit dans \u00ab ") + ForDisplay(path) + wxS(" \u00bb : ") +
                  wxSysErrorMsgStr() + wxS("."));
}

void MyFrame::OnAbout(wxCommandEvent&)
{
    if (m_about != nullptr)
    {
        m_about->Raise();
        return;
    }
    m_about = new AboutBox(this);
    m_about->Show();
}

void MyFrame::OnCancel(wxCommandEvent&)
{
    if (m_analyser == nullptr)
        return;
    m_cancelRequested = true;
    m_analyser->Cancel();
    // Heard: the scan stops at its next step.
    m_cancelButton->Disable();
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
