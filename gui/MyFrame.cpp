#include "gui/MyFrame.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include <wx/accel.h>
#include <wx/bitmap.h>
#include <wx/button.h>
#include <wx/clipbrd.h>
#include <wx/combobox.h>
#include <wx/dialog.h>
#include <wx/file.h>
#include <wx/filedlg.h>
#include <wx/filefn.h>
#include <wx/log.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/toolbar.h>

#include "app/FolderWalker.h"
#include "app/MyApp.h"
#include "formats/FormatRegistry.h"
#include "gui/AboutBox.h"
#include "gui/AnalysisQueue.h"
#include "gui/FileListCtrl.h"
#include "gui/FolderLister.h"
#include "gui/IconResource.h"
#include "gui/InfoField.h"
#include "gui/MyFileDropTarget.h"
#include "gui/ProgressGauge.h"
#include "gui/ReportView.h"
#include "model/CMediaInfo.h"
#include "model/DerivedValues.h"
#include "report/IntegrityText.h"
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
    EVT_MENU(ID_SAVE_ALL, MyFrame::OnSaveAll)
    EVT_MENU(ID_COPY_REPORT, MyFrame::OnCopyReport)
    EVT_MENU(ID_SHOW_ALL, MyFrame::OnShowAll)
    EVT_MENU(ID_QUIT, MyFrame::OnQuit)
    EVT_MENU(ID_ABOUT, MyFrame::OnAbout)
    EVT_COMBOBOX(ID_AUDIO_TRACK, MyFrame::OnAudioTrack)
    EVT_DROP_FILES(MyFrame::OnDropFiles)
    EVT_BUTTON(ID_CANCEL_ANALYSIS, MyFrame::OnCancel)
    EVT_MENU(ID_CANCEL_ANALYSIS, MyFrame::OnCancel)
    EVT_THREAD(ID_ANALYSIS_DONE, MyFrame::OnAnalysisDone)
    EVT_THREAD(ID_FOLDER_LISTED, MyFrame::OnFolderListed)
    EVT_TIMER(ID_PROGRESS_TIMER, MyFrame::OnProgressTimer)
    EVT_LIST_ITEM_SELECTED(ID_FILE_LIST, MyFrame::OnListSelect)
    EVT_CLOSE(MyFrame::OnCloseWindow)
wxEND_EVENT_TABLE()
// clang-format on

namespace
{
wxString Ascii(const std::string& text)
{
    return wxString::FromAscii(text.c_str());
}

wxString ForDisplay(const wxString& name)
{
    return FileEntry::ForDisplay(name);
}

// How many files are read at once: enough to keep slow storage and the
// cores busy, few enough that a folder does not flood the disk with seeks.
size_t Workers()
{
    const unsigned cores = std::thread::hardware_concurrency();
    return std::min<size_t>(4, std::max<size_t>(2, cores));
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

// One entry of the track list: "2 : AC3, fre, 6 canaux". The codec without
// its code in brackets, which the codec field shows, so that the list stays
// as wide as the panel; the language when the file gives one.
wxString TrackLabel(const CMediaInfo& info, uint32_t track)
{
    wxString codec = TextEncoding::FromLatin1(info.GetAudioCodec(track));
    if (codec.EndsWith(wxS(")")) && codec.Contains(wxS(" (0x")))
        codec = codec.BeforeLast('(').Trim();
    if (codec.length() > 24)
        codec = codec.Left(23) + wxS("\u2026");
    wxString label = wxString::Format(wxS("%lu"), static_cast<unsigned long>(track + 1));
    if (!codec.empty())
        label += wxS(" : ") + codec;
    const StreamDetails* details = info.AudioDetails(track);
    if (details != nullptr && !details->language.empty())
        label += wxS(", ") + wxString::FromUTF8(details->language.c_str());
    const uint16_t channels = info.GetAudioChannels(track);
    if (channels != 0)
        label += wxString::Format(channels == 1 ? wxS(", %u canal") : wxS(", %u canaux"), unsigned(channels));
    return label;
}

// A report in the C library's character set (the text report's) as wide
// text with plain line ends; bytes that it does not read (a file name that
// is not UTF-8) as U+FFFD.
wxString LocalToWide(const std::string& bytes)
{
    wxString text(bytes.data(), wxConvLibc, bytes.size());
    if (text.empty() && !bytes.empty())
        text = wxString::FromUTF8(TextEncoding::Utf8Replacing(bytes).c_str());
    text.Replace(wxS("\r\n"), wxS("\n"));
    return text;
}

// The extension of a saved report follows the filter chosen: a name ending
// in another report's extension gets the filter's instead ("film.txt"
// saved as XML is "film.xml"), a name without one gets it added; any other
// extension stays and the filter's is added after it.
wxFileName WithFilterExtension(const wxString& path, const ReportWriter& writer)
{
    wxFileName target(path);
    const wxString wanted = wxString::FromAscii(writer.extension);
    if (!target.HasExt())
    {
        target.SetExt(wanted);
        return target;
    }
    const wxString ext = target.GetExt().Lower();
    if (ext == wanted)
        return target;
    for (const ReportWriter& other : ReportWriter::Rows())
        if (ext == wxString::FromAscii(other.extension))
        {
            target.SetExt(wanted);
            return target;
        }
    target.SetFullName(target.GetFullName() + wxS(".") + wanted);
    return target;
}
}

// The application is no longer needed here: analyses run on threads of
// their own, not in the application's event loop.
MyFrame::MyFrame(const wxString& title, MyApp* /* app */)
    : wxFrame(nullptr, wxID_ANY, title, wxDefaultPosition, wxDefaultSize, wxCAPTION | wxSYSTEM_MENU | wxMINIMIZE_BOX),
      m_panel(nullptr),
      m_toolBar(nullptr),
      m_trackChoice(nullptr),
      m_gauge(nullptr),
      m_cancelButton(nullptr),
      m_list(nullptr),
      m_nextId(1),
      m_selected(-1),
      m_queue(new AnalysisQueue(this, ID_ANALYSIS_DONE, Workers())),
      m_lister(new FolderLister(this, ID_FOLDER_LISTED)),
      m_nextBatch(1),
      m_batchesListing(0),
      m_selectFirstOf(0),
      m_cancelledBelow(0),
      m_progressTimer(this, ID_PROGRESS_TIMER)
{
    SetIcon(IconResource::Load(wxS("video")));
    DragAcceptFiles(true);
    BuildMenuBar();

    m_panel = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER);
    m_toolBar = new wxToolBar(m_panel, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                              wxTB_HORIZONTAL | wxTB_FLAT | wxTB_NODIVIDER | wxNO_BORDER, wxS("toolBar"));
    BuildToolBar();

    // Group "Général": the file, then its size and type side by side, then
    // what is wrong with it, if anything.
    wxStaticBoxSizer* general =
        new wxStaticBoxSizer(new wxStaticBox(m_panel, wxID_ANY, wxS("Général")), wxVERTICAL);
    general->Add(AddInfoRow(wxS("Fichier :"), m_general, 40), 0, wxEXPAND | wxALL, 5);
    wxBoxSizer* sizeAndType = new wxBoxSizer(wxHORIZONTAL);
    sizeAndType->Add(AddInfoRow(wxS("Taille :"), m_general, 12), 0, wxEXPAND | wxALL, 5);
    sizeAndType->Add(AddInfoRow(wxS("Type :"), m_general, 15), 0, wxEXPAND | wxALL, 5);
    general->Add(sizeAndType, 0, wxEXPAND | wxALL, 0);
    general->Add(AddInfoRow(wxS("Intégrité :"), m_general), 0, wxEXPAND | wxALL, 5);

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

    wxStaticBoxSizer* tags = new wxStaticBoxSizer(new wxStaticBox(m_panel, wxID_ANY, wxS("Tags")), wxVERTICAL);
    tags->Add(AddInfoRow(wxS("Titre :"), m_tags), 0, wxEXPAND | wxALL, 5);
    tags->Add(AddInfoRow(wxS("Artiste :"), m_tags), 0, wxEXPAND | wxALL, 5);
    tags->Add(AddInfoRow(wxS("Album :"), m_tags), 0, wxEXPAND | wxALL, 5);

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
    right->Add(tags, 0, wxEXPAND | wxALL, 5);
    right->Add(bottom, 0, wxEXPAND | wxALL, 5);
    wxGridSizer* grid = new wxGridSizer(0, 2, 0, 0);
    grid->Add(left, 0, wxEXPAND, 0);
    grid->Add(right, 0, wxEXPAND, 0);

    // The files, under the panels, as wide as they are.
    m_list = new FileListCtrl(m_panel, ID_FILE_LIST, [this](long row, long column) { return CellText(row, column); });
    m_list->SetMinSize(wxSize(-1, m_list->GetCharHeight() * 14));
    m_list->SetDropTarget(new MyFileDropTarget(this));

    wxBoxSizer* main = new wxBoxSizer(wxVERTICAL);
    main->Add(m_toolBar, 0, wxEXPAND, 0);
    main->Add(grid, 0, wxEXPAND, 0);
    main->Add(m_list, 1, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 10);

    // Tab goes down the left column, then down the right one, as the eye
    // does (the fields were created group by group, Video before Audio),
    // then to the list.
    std::vector<wxWindow*> order(m_general.Fields().begin(), m_general.Fields().end());
    order.push_back(m_trackChoice);
    order.insert(order.end(), m_audio.Fields().begin(), m_audio.Fields().end());
    order.insert(order.end(), m_video.Fields().begin(), m_video.Fields().end());
    order.insert(order.end(), m_subtitles.Fields().begin(), m_subtitles.Fields().end());
    order.insert(order.end(), m_tags.Fields().begin(), m_tags.Fields().end());
    order.push_back(m_cancelButton);
    order.push_back(m_list);
    for (size_t i = 1; i < order.size(); ++i)
        order[i]->MoveAfterInTabOrder(order[i - 1]);

    // The frame has no resizable border: the sizers' minimum is its size.
    m_panel->SetSizer(main);
    main->SetSizeHints(this);
    UpdateState();
    UpdateDisplay();
    m_list->SetFocus();
}

MyFrame::~MyFrame()
{
    // No worker may post to a frame that is gone.
    m_lister->Stop();
    m_queue->Stop();
}

void MyFrame::BuildMenuBar()
{
    // The menus hold every command with its shortcut on show. GTK runs the
    // shortcuts of a menu bar for the whole window, whichever widget has
    // the focus, and whether any has it at all.
    wxMenu* file = new wxMenu;
    file->Append(ID_OPEN, wxS("&Ouvrir…\tCtrl+O"), wxS("Ajoute des fichiers ou un dossier à la liste"));
    file->Append(ID_CLOSE, wxS("&Fermer\tCtrl+W"), wxS("Retire le fichier choisi de la liste"));
    file->AppendSeparator();
    file->Append(ID_SAVE, wxS("&Enregistrer…\tCtrl+S"), wxS("Enregistre le rapport du fichier choisi"));
    file->Append(ID_SAVE_ALL, wxS("Enregistrer &tout…\tCtrl+Shift+S"),
                 wxS("Enregistre les rapports de tous les fichiers de la liste"));
    file->AppendSeparator();
    file->Append(ID_CANCEL_ANALYSIS, wxS("&Annuler les analyses\tEsc"), wxS("Arrête les analyses en cours"));
    file->AppendSeparator();
    file->Append(ID_QUIT, wxS("&Quitter\tCtrl+Q"));
    wxMenu* view = new wxMenu;
    view->Append(ID_SHOW_ALL, wxS("&Tout afficher…\tCtrl+T"), wxS("Le rapport complet du fichier choisi"));
    view->Append(ID_COPY_REPORT, wxS("&Copier le rapport\tCtrl+C"),
                 wxS("Copie le rapport du fichier choisi, ou le texte entier du champ choisi"));
    wxMenu* help = new wxMenu;
    help->Append(ID_ABOUT, wxS("À &propos de Vimetra…\tF1"));
    wxMenuBar* bar = new wxMenuBar;
    bar->Append(file, wxS("&Fichier"));
    bar->Append(view, wxS("&Affichage"));
    bar->Append(help, wxS("Ai&de"));
    SetMenuBar(bar);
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
    // Wide enough for "1 : MPEG-Layer3 (MP3), 2 canaux".
    m_trackChoice->SetMinSize(wxSize(m_trackChoice->GetCharWidth() * 34, -1));
    row->Add(text, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 5);
    row->Add(m_trackChoice, 1, wxALIGN_CENTER_VERTICAL | wxLEFT, 5);
    return row;
}

// ---------------------------------------------------------------------------
// The list

wxString MyFrame::CellText(long row, long column) const
{
    if (row < 0 || static_cast<size_t>(row) >= m_entries.size())
        return wxString();
    const FileEntry& entry = *m_entries[row];
    switch (column)
    {
    case FileListCtrl::NameColumn: return entry.NameText();
    case FileListCtrl::TypeColumn: return entry.TypeText();
    case FileListCtrl::DurationColumn: return entry.DurationText();
    case FileListCtrl::MarkColumn:
    {
        int percent = -1;
        uint64_t position = 0;
        uint64_t length = 0;
        if (entry.state == FileEntry::Running && m_queue->Progress(entry.id, position, length) && length > 0)
            percent = static_cast<int>(std::min<uint64_t>(100, position * 100 / length));
        return entry.Mark(percent);
    }
    default: return wxString();
    }
}

FileEntry* MyFrame::SelectedEntry() const
{
    return m_selected >= 0 && static_cast<size_t>(m_selected) < m_entries.size() ? m_entries[m_selected].get()
                                                                                 : nullptr;
}

long MyFrame::IndexOf(const FileEntry* entry) const
{
    for (size_t i = 0; i < m_entries.size(); ++i)
        if (m_entries[i].get() == entry)
            return static_cast<long>(i);
    return -1;
}

void MyFrame::Select(long index)
{
    if (index < -1 || index >= static_cast<long>(m_entries.size()))
        index = -1;
    const bool changed = index != m_selected;
    m_selected = index;
    if (index >= 0)
    {
        if (!(m_list->GetItemState(index, wxLIST_STATE_SELECTED) & wxLIST_STATE_SELECTED))
            m_list->SetItemState(index, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                                 wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
        m_list->EnsureVisible(index);
    }
    if (changed)
    {
        UpdateDisplay();
        UpdateState();
    }
}

void MyFrame::OnListSelect(wxListEvent& event)
{
    if (event.GetIndex() != m_selected)
        Select(event.GetIndex());
}

FileEntry* MyFrame::AddEntry(const wxFileName& name)
{
    const std::string path = TextEncoding::PathBytes(name);
    FileEntry* entry;
    const auto known = m_byPath.find(path);
    if (known != m_byPath.end())
    {
        // Listed already: analysed again, unless it is being read now.
        entry = known->second;
        if (entry->state == FileEntry::Waiting || entry->state == FileEntry::Running)
            return entry;
        entry->info.reset();
    }
    else
    {
        m_entries.push_back(std::make_unique<FileEntry>());
        entry = m_entries.back().get();
        entry->name = name;
        entry->path = path;
        m_byPath[path] = entry;
    }
    entry->id = m_nextId++;
    entry->state = FileEntry::Waiting;
    entry->stopping = false;
    m_byId[entry->id] = entry;
    m_queue->Add(entry->id, entry->path);
    return entry;
}

void MyFrame::OpenFile(const wxString& path)
{
    wxArrayString paths;
    paths.push_back(path);
    OpenFiles(paths);
}

void MyFrame::OpenFiles(const wxArrayString& paths)
{
    std::vector<FolderLister::Item> items;
    bool anyFolder = false;
    std::vector<wxString> errors;
    for (const wxString& path : paths)
    {
        // A relative name (from the command line) is listed as the full
        // path, as the reports name it.
        wxFileName name(path);
        name.Normalize(wxPATH_NORM_ABSOLUTE | wxPATH_NORM_DOTS | wxPATH_NORM_TILDE);
        const wxString full = name.GetFullPath();
        const wxString shown = ForDisplay(full);
        if (wxDirExists(full))
        {
            items.push_back({TextEncoding::PathBytes(wxFileName::DirName(full)), true});
            anyFolder = true;
            continue;
        }
        if (!wxFileName::Exists(full, wxFILE_EXISTS_ANY))
        {
            errors.push_back(wxString::Format(wxS("Le fichier \u00ab %s \u00bb n'existe pas."), shown));
            continue;
        }
        if (!wxFile::Access(full, wxFile::read))
        {
            errors.push_back(wxString::Format(wxS("Le fichier \u00ab %s \u00bb ne peut pas \u00eatre lu : "
                                                  "vous n'avez pas le droit de le lire."),
                                              shown));
            continue;
        }
        items.push_back({TextEncoding::PathBytes(name), false});
    }

    if (anyFolder)
    {
        // Files and folders together, so that the rows keep the order given.
        const uint64_t batch = m_nextBatch++;
        m_selectFirstOf = batch;
        ++m_batchesListing;
        m_lister->Add(batch, std::move(items));
    }
    else
    {
        std::vector<std::string> files;
        for (const FolderLister::Item& item : items)
            files.push_back(item.path);
        AddFiles(files, true);
    }
    UpdateState();
    if (!errors.empty())
    {
        wxString text;
        for (const wxString& error : errors)
            text += (text.empty() ? wxS("") : wxS("\n")) + error;
        ShowError(text);
    }
}

void MyFrame::AddFiles(const std::vector<std::string>& paths, bool selectFirst, bool cancelled)
{
    FileEntry* first = nullptr;
    for (const std::string& path : paths)
    {
        FileEntry* entry = AddEntry(wxFileName(TextEncoding::FileNameFromBytes(path.c_str())));
        if (cancelled && m_byId.erase(entry->id) != 0)
        {
            m_queue->Cancel(entry->id);
            entry->state = FileEntry::Cancelled;
        }
        if (first == nullptr)
            first = entry;
    }
    m_list->SetItemCount(static_cast<long>(m_entries.size()));
    m_list->Refresh();
    if (first != nullptr && selectFirst)
    {
        // The files just opened are what the user looks at now.
        const long index = IndexOf(first);
        m_selected = -2;  // shown afresh even when it was selected
        Select(index);
    }
    UpdateState();
    UpdateDisplay();
}

void MyFrame::OnFolderListed(wxThreadEvent&)
{
    for (FolderLister::Chunk& chunk : m_lister->Take())
    {
        const bool select = chunk.batch == m_selectFirstOf && !chunk.files.empty();
        if (select)
            m_selectFirstOf = 0;
        AddFiles(chunk.files, select, chunk.batch < m_cancelledBelow);
        if (chunk.last && m_batchesListing > 0)
            --m_batchesListing;
    }
    UpdateState();
}

void MyFrame::AddRecord(const wxFileName& name, std::unique_ptr<CMediaInfo> info)
{
    FileEntry* entry = AddEntry(name);
    m_queue->Cancel(entry->id);
    m_byId.erase(entry->id);
    entry->state = FileEntry::Done;
    entry->info = std::move(info);
    m_list->SetItemCount(static_cast<long>(m_entries.size()));
    m_selected = -2;
    Select(IndexOf(entry));
    UpdateState();
}

void MyFrame::OnAnalysisDone(wxThreadEvent&)
{
    bool selectedChanged = false;
    for (AnalysisQueue::Result& result : m_queue->TakeResults())
    {
        const auto found = m_byId.find(result.id);
        if (found == m_byId.end())
            continue;  // closed, or queued again since
        FileEntry* entry = found->second;
        m_byId.erase(found);
        switch (result.outcome)
        {
        case AnalysisQueue::Recognised: entry->state = FileEntry::Done; break;
        case AnalysisQueue::NotRecognised: entry->state = FileEntry::NotRecognised; break;
        case AnalysisQueue::Empty: entry->state = FileEntry::Empty; break;
        case AnalysisQueue::Unreadable: entry->state = FileEntry::Unreadable; break;
        }
        entry->info = std::move(result.info);
        selectedChanged = selectedChanged || entry == SelectedEntry();
    }
    m_list->Refresh();
    if (selectedChanged)
        UpdateDisplay();
    UpdateState();
}

bool MyFrame::UpdateRunningStates()
{
    // Which files the workers have taken.
    bool selectedChanged = false;
    for (const auto& item : m_byId)
    {
        FileEntry* entry = item.second;
        if (entry->state == FileEntry::Waiting && m_queue->IsRunning(entry->id))
        {
            entry->state = FileEntry::Running;
            selectedChanged = selectedChanged || entry == SelectedEntry();
        }
    }
    return selectedChanged;
}

void MyFrame::OnProgressTimer(wxTimerEvent&)
{
    // The rows' percentages and the gauge.
    if (UpdateRunningStates())
        UpdateDisplay();
    m_list->Refresh();
    UpdateGauge();
}

// ---------------------------------------------------------------------------
// Information panel

void MyFrame::UpdateDisplay()
{
    UpdateRunningStates();
    const FileEntry* entry = SelectedEntry();
    UpdateTitle();
    ShowGeneralInfo(entry);
    m_trackChoice->Clear();
    const CMediaInfo* info = entry != nullptr && entry->state == FileEntry::Done ? entry->info.get() : nullptr;

    if (info == nullptr)
    {
        m_video.Clear();
        m_audio.Clear();
        m_subtitles.Clear();
        m_tags.Clear();
        UpdateReportView();
        return;
    }

    // A duration of 0 means no video, whatever the other fields hold.
    if (info->GetDuration() != 0)
        m_video.Show(VideoTexts(*info));
    else
        m_video.ShowNotAvailable();

    const uint32_t tracks = info->GetAudioTrackCount();
    for (uint32_t i = 0; i < tracks; ++i)
        m_trackChoice->Append(TrackLabel(*info, i));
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

    m_subtitles.Show({Ascii(DerivedValues::SubtitleCount(*info))});
    const TagList& tags = info->FileTags();
    m_tags.Show({wxString::FromUTF8(tags.First(TagKey::Title).c_str()),
                 wxString::FromUTF8(tags.First(TagKey::Artist).c_str()),
                 wxString::FromUTF8(tags.First(TagKey::Album).c_str())});
    UpdateReportView();
}

void MyFrame::UpdateTitle()
{
    // Without a window manager the title is nowhere on screen; the file
    // field names the file as well.
    const FileEntry* entry = SelectedEntry();
    if (entry == nullptr)
        SetTitle(wxS("Vimetra"));
    else if (entry->state == FileEntry::Waiting || entry->state == FileEntry::Running)
        SetTitle(wxS("Vimetra : analyse de ") + entry->NameText() + wxS("\u2026"));
    else if (entry->IsInterrupted())
        SetTitle(wxS("Vimetra : ") + entry->NameText() + wxS(" (analyse interrompue)"));
    else
        SetTitle(wxS("Vimetra : ") + entry->NameText());
}

void MyFrame::ShowGeneralInfo(const FileEntry* entry)
{
    if (entry == nullptr)
    {
        m_general.Clear();
        return;
    }

    // The length is 64-bit: a movie of more than 2 or 4 GiB keeps its size.
    // A file that cannot be opened any more shows "n/a".
    const wxString path = entry->name.GetFullPath();
    wxFileOffset length = -1;
    wxFile file;
    wxLogNull quiet;
    if (file.Open(path, wxFile::read))
    {
        length = file.Length();
        file.Close();
    }
    const CMediaInfo* info = entry->state == FileEntry::Done ? entry->info.get() : nullptr;
    // A file without a record says why: in a word in place of its type, in
    // a sentence on the integrity line.
    const wxString type = info != nullptr ? TextEncoding::FromLatin1(info->GetType()) : entry->Mark();
    const wxString integrity = info != nullptr
                                   ? IntegrityText::Describe(info->GetIntegrity(), static_cast<int64_t>(length))
                                   : entry->StateText();
    m_general.Show({ForDisplay(path), Ascii(DerivedValues::FileSize(static_cast<int64_t>(length))), type, integrity});
}

void MyFrame::ShowAudioTrack(uint32_t track)
{
    const FileEntry* entry = SelectedEntry();
    const CMediaInfo* info = entry != nullptr && entry->state == FileEntry::Done ? entry->info.get() : nullptr;
    if (info == nullptr || track >= info->GetAudioTrackCount())
        m_audio.Clear();
    else
        m_audio.Show(AudioTexts(*info, track));
}

void MyFrame::OnAudioTrack(wxCommandEvent&)
{
    // Nothing selected gives -1, beyond every track: the fields are cleared.
    ShowAudioTrack(static_cast<uint32_t>(m_trackChoice->GetSelection()));
}

wxString MyFrame::ReportText(const FileEntry& entry) const
{
    if (entry.state != FileEntry::Done || entry.info == nullptr)
        return wxString();
    return LocalToWide(ReportWriter::Text().Document(entry.name, *entry.info, true));
}

void MyFrame::UpdateReportView()
{
    if (m_reportView == nullptr)
        return;
    const FileEntry* entry = SelectedEntry();
    if (entry == nullptr)
        m_reportView->ShowReport(wxString(), wxString());
    else if (entry->state == FileEntry::Done)
        m_reportView->ShowReport(entry->NameText(), ReportText(*entry));
    else
        m_reportView->ShowReport(entry->NameText(), ForDisplay(entry->name.GetFullPath()) + wxS("\n") +
                                                        entry->StateText());
}

// ---------------------------------------------------------------------------
// Commands

bool MyFrame::IsAnalysing() const
{
    // Until its result has come back to this thread, not only until the
    // worker is done with it.
    return !m_byId.empty() || m_batchesListing > 0;
}

void MyFrame::UpdateState()
{
    const FileEntry* entry = SelectedEntry();
    const bool busy = IsAnalysing();
    const bool canSave = entry != nullptr && entry->state == FileEntry::Done;
    bool anyRecord = false;
    for (const auto& e : m_entries)
        anyRecord = anyRecord || e->state == FileEntry::Done;
    m_toolBar->EnableTool(ID_OPEN, true);
    m_toolBar->EnableTool(ID_CLOSE, entry != nullptr);
    m_toolBar->EnableTool(ID_SAVE, canSave);
    wxMenuBar* bar = GetMenuBar();
    bar->Enable(ID_CLOSE, entry != nullptr);
    bar->Enable(ID_SAVE, canSave);
    // The whole list once every analysis is over: the document is then the
    // command line's.
    bar->Enable(ID_SAVE_ALL, anyRecord && !busy);
    // Annuler, once heard, goes grey while the scans come to their stop.
    bool cancellable = m_batchesListing > 0 && m_cancelledBelow < m_nextBatch;
    for (const auto& item : m_byId)
        cancellable = cancellable || !item.second->stopping;
    bar->Enable(ID_CANCEL_ANALYSIS, cancellable);
    bar->Enable(ID_SHOW_ALL, entry != nullptr);
    m_cancelButton->Enable(cancellable);
    if (busy && !m_progressTimer.IsRunning())
        m_progressTimer.Start(100);
    else if (!busy && m_progressTimer.IsRunning())
        m_progressTimer.Stop();
    UpdateGauge();
    UpdateTitle();
    KeepFocusUsable();
}

void MyFrame::UpdateGauge()
{
    // The selected file's scan, or else the first one running.
    const bool busy = IsAnalysing();
    m_gauge->ShowFigure(busy);
    uint64_t position = 0;
    uint64_t length = 0;
    const FileEntry* selected = SelectedEntry();
    bool found = selected != nullptr && m_queue->Progress(selected->id, position, length);
    for (size_t i = 0; !found && busy && i < m_entries.size(); ++i)
        if (m_entries[i]->state == FileEntry::Running)
            found = m_queue->Progress(m_entries[i]->id, position, length);
    // Positions are 64-bit so that files past 2 and 4 GiB still move the
    // gauge; the shift brings the length under the gauge's int range.
    int shift = 0;
    while ((length >> shift) > 32760)
        ++shift;
    if (!found || length == 0)
    {
        m_gauge->SetValue(0);
        return;
    }
    m_gauge->SetRange(static_cast<int>(length >> shift));
    m_gauge->SetValue(static_cast<int>(std::min(position, length) >> shift));
}

void MyFrame::KeepFocusUsable()
{
    // A focused control that became disabled leaves the focus nowhere:
    // put it on the list, which is never disabled.
    wxWindow* focus = FindFocus();
    if (IsActive() && (focus == nullptr || !focus->IsEnabled()))
        m_list->SetFocus();
}

void MyFrame::ShowError(const wxString& text)
{
    wxMessageDialog box(m_panel, text, wxS("Erreur"), wxOK | wxICON_ERROR | wxCENTRE);
    box.ShowModal();
}

void MyFrame::OnOpen(wxCommandEvent&)
{
    wxFileDialog dialog(this, wxS("Fichier à analyser"), wxEmptyString, wxEmptyString, OpenFilter(),
                        wxFD_OPEN | wxFD_MULTIPLE | wxFD_CHANGE_DIR);
    if (dialog.ShowModal() != wxID_OK)
        return;
    wxArrayString paths;
    dialog.GetPaths(paths);
    OpenFiles(paths);
}

void MyFrame::OnDropFiles(wxDropFilesEvent& event)
{
    if (event.GetNumberOfFiles() < 1 || event.GetFiles() == nullptr)
        return;
    wxArrayString paths;
    for (int i = 0; i < event.GetNumberOfFiles(); ++i)
        paths.push_back(event.GetFiles()[i]);
    OpenFiles(paths);
}

void MyFrame::OnCloseFile(wxCommandEvent&)
{
    FileEntry* entry = SelectedEntry();
    if (entry == nullptr)
        return;
    // Its analysis, if any, is dropped: its result finds no entry.
    m_queue->Cancel(entry->id);
    m_byId.erase(entry->id);
    m_byPath.erase(entry->path);
    const long index = m_selected;
    m_entries.erase(m_entries.begin() + index);
    m_list->SetItemCount(static_cast<long>(m_entries.size()));
    m_list->Refresh();
    // The next file takes its place, or the one before at the end.
    m_selected = -2;
    Select(std::min<long>(index, static_cast<long>(m_entries.size()) - 1));
    UpdateDisplay();
    UpdateState();
}

void MyFrame::SaveDocument(const wxString& folder, const wxString& base,
                           const std::function<std::string(const ReportWriter&)>& document)
{
    const std::vector<ReportWriter>& writers = ReportWriter::Rows();
    // A name that is not UTF-8 is proposed with U+FFFD for its bad bytes:
    // GTK's chooser refuses the private-use characters that stand for them.
    wxFileName proposed(ForDisplay(base));
    proposed.SetExt(wxString::FromAscii(writers.front().extension));
    wxFileDialog dialog(this, wxS("Enregistrer les Information"), folder, proposed.GetFullName(), SaveFilter(),
                        wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    if (dialog.ShowModal() != wxID_OK)
        return;

    // The kind follows the filter chosen, and the name's extension with it.
    // The dialog asked about replacing the name as typed only, so a name so
    // changed is asked about here.
    const int index = dialog.GetFilterIndex();
    const ReportWriter& writer =
        index > 0 && static_cast<size_t>(index) < writers.size() ? writers[index] : writers.front();
    const wxFileName target = WithFilterExtension(dialog.GetPath(), writer);
    const wxString path = target.GetFullPath();
    if (path != dialog.GetPath() && target.Exists(wxFILE_EXISTS_ANY))
    {
        wxMessageDialog ask(m_panel,
                            wxS("Le fichier \u00ab ") + ForDisplay(target.GetFullName()) +
                                wxS(" \u00bb existe déjà. Voulez-vous le remplacer ?"),
                            wxS("Enregistrer les Information"), wxYES_NO | wxNO_DEFAULT | wxICON_QUESTION | wxCENTRE);
        if (ask.ShowModal() != wxID_YES)
            return;
    }

    const std::string bytes = document(writer);
    wxFile output;
    bool written;
    {
        wxLogNull quiet;
        written = output.Create(path, true, wxS_DEFAULT) &&
                  output.Write(bytes.data(), bytes.size()) == bytes.size() && output.Close();
    }
    if (!written)
        ShowError(wxS("Le rapport n'a pas pu être écrit dans \u00ab ") + ForDisplay(path) + wxS(" \u00bb : ") +
                  wxSysErrorMsgStr() + wxS("."));
}

void MyFrame::OnSave(wxCommandEvent&)
{
    const FileEntry* entry = SelectedEntry();
    if (entry == nullptr || entry->state != FileEntry::Done)
        return;
    // The document that the command line writes for this file alone; an
    // interrupted analysis says so in it (its integrity line). The entry
    // stays while the modal dialog is open: only commands remove entries.
    const uint64_t id = entry->id;
    SaveDocument(entry->name.GetPath(), entry->name.GetName(), [this, id](const ReportWriter& writer) {
        for (const auto& e : m_entries)
            if (e->id == id && e->info != nullptr)
                return writer.Document(e->name, *e->info);
        return std::string();
    });
}

void MyFrame::OnSaveAll(wxCommandEvent&)
{
    if (IsAnalysing())
        return;
    const FileEntry* entry = SelectedEntry();
    const wxString folder = entry != nullptr ? entry->name.GetPath() : wxString();
    // The document of "vimetra -r" (-x, -j) over the same files: the
    // recognised ones in list order, each with its lead and separator.
    SaveDocument(folder, wxS("rapport"), [this](const ReportWriter& writer) {
        std::string document = writer.begin;
        bool first = true;
        for (const auto& e : m_entries)
        {
            if (e->state != FileEntry::Done || e->info == nullptr)
                continue;
            document += writer.Record(e->name, *e->info, first);
            first = false;
        }
        return document + writer.end;
    });
}

void MyFrame::OnCopyReport(wxCommandEvent&)
{
    // In a field, the field's whole text; elsewhere the selected file's
    // whole report.
    if (InfoField* field = dynamic_cast<InfoField*>(FindFocus()))
    {
        field->CopyFullText();
        return;
    }
    const FileEntry* entry = SelectedEntry();
    if (entry == nullptr || entry->state != FileEntry::Done || !wxTheClipboard->Open())
        return;
    wxTheClipboard->SetData(new wxTextDataObject(ReportText(*entry)));
    wxTheClipboard->Close();
}

void MyFrame::OnShowAll(wxCommandEvent&)
{
    if (SelectedEntry() == nullptr)
        return;
    if (m_reportView == nullptr)
    {
        ReportView* view = new ReportView(this);
        m_reportView = view;
        UpdateReportView();
        view->Show();
    }
    m_reportView->Raise();
}

void MyFrame::OnQuit(wxCommandEvent&)
{
    Close(false);
}

void MyFrame::ForwardShortcuts(wxWindow* window)
{
    // A window of its own gets key presses that the frame's menu never
    // sees: it takes the same shortcuts and passes the commands on (Escape
    // stays the box's own).
    wxAcceleratorEntry keys[] = {
        {wxACCEL_CTRL, 'O', ID_OPEN},      {wxACCEL_CTRL, 'W', ID_CLOSE},
        {wxACCEL_CTRL, 'S', ID_SAVE},      {wxACCEL_CTRL | wxACCEL_SHIFT, 'S', ID_SAVE_ALL},
        {wxACCEL_CTRL, 'T', ID_SHOW_ALL},  {wxACCEL_CTRL, 'Q', ID_QUIT},
        {wxACCEL_NORMAL, WXK_F1, ID_ABOUT}};
    window->SetAcceleratorTable(wxAcceleratorTable(static_cast<int>(std::size(keys)), keys));
    wxWeakRef<MyFrame> frame(this);
    window->Bind(wxEVT_MENU, [frame](wxCommandEvent& event) {
        if (frame == nullptr)
            return;
        wxCommandEvent command(wxEVT_MENU, event.GetId());
        command.SetEventObject(frame.get());
        frame->GetEventHandler()->ProcessEvent(command);
    });
}

void MyFrame::OnAbout(wxCommandEvent&)
{
    if (m_about != nullptr)
    {
        m_about->Raise();
        return;
    }
    AboutBox* about = new AboutBox(this);
    ForwardShortcuts(about);
    m_about = about;
    m_about->Show();
}

void MyFrame::OnCancel(wxCommandEvent&)
{
    if (!IsAnalysing())
        return;
    // The walks stop; the files they still hand over are listed, not read.
    m_lister->Cancel();
    m_cancelledBelow = m_nextBatch;
    // The files still waiting are not read; those being read stop at their
    // next step (a scan), and say so when their result comes.
    for (const uint64_t id : m_queue->CancelAll())
    {
        const auto found = m_byId.find(id);
        if (found == m_byId.end())
            continue;
        found->second->state = FileEntry::Cancelled;
        m_byId.erase(found);
    }
    for (const auto& item : m_byId)
        item.second->stopping = true;
    m_list->Refresh();
    UpdateDisplay();
    UpdateState();
}

void MyFrame::OnCloseWindow(wxCloseEvent& event)
{
    // The workers stop at their next step and are waited for: none of them
    // may post to a window that is gone.
    m_progressTimer.Stop();
    m_lister->Stop();
    m_queue->Stop();
    event.Skip();  // the toolkit's default: destroy the window
}
