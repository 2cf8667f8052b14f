#ifndef VIMETRA_GUI_MYFRAME_H
#define VIMETRA_GUI_MYFRAME_H

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <wx/dialog.h>
#include <wx/frame.h>
#include <wx/timer.h>
#include <wx/weakref.h>

#include "gui/FieldGroup.h"
#include "gui/FileEntry.h"

class AnalysisQueue;
class FolderLister;
class FileListCtrl;
class InfoField;
class MyApp;
class ProgressGauge;
class ReportView;
class wxBoxSizer;
class wxButton;
class wxComboBox;
class wxDropFilesEvent;
class wxListEvent;
class wxPanel;
class wxThreadEvent;
class wxToolBar;
struct ReportWriter;

enum
{
    ID_OPEN = 5000,
    ID_CLOSE = 5001,
    ID_SAVE = 5003,
    ID_SAVE_ALL = 5004,
    ID_COPY_REPORT = 5005,
    ID_SHOW_ALL = 5006,
    ID_QUIT = 5007,
    ID_ABOUT = 5013,
    ID_AUDIO_TRACK = 6000,
    ID_CANCEL_ANALYSIS = 6001,
    ID_FILE_LIST = 6002,
    ID_ANALYSIS_DONE = 6003,
    ID_PROGRESS_TIMER = 6004,
    ID_FOLDER_LISTED = 6005
};

// The main window: a fixed-size frame with a menu bar, whose panel holds
// the toolbar, the read-only fields of the file selected in the list, the
// audio track list, the gauge and "Annuler", and under them the list of the
// files opened.
//
// The state is the list of entries (m_entries, each with its record once
// analysed) and the selected one; the tools, the menu, the title, the rows
// and the fields are derived from them and never read back. Files are
// analysed by worker threads (AnalysisQueue) in list order, several at a
// time; their results come back as events on the event thread, which alone
// touches the windows, so the window answers whatever the files and the
// storage.
class MyFrame : public wxFrame
{
public:
    MyFrame(const wxString& title, MyApp* app);
    ~MyFrame() override;

    // Lists path and analyses it, or, for a folder, every regular file
    // below it in the order of "vimetra -r" (walked on a thread of its own,
    // the rows coming as it goes): the open dialog, a drop on the window and
    // the command line's --window all come here. A file already listed is
    // analysed again. The first file added is selected.
    void OpenFile(const wxString& path);
    void OpenFiles(const wxArrayString& paths);
    // Lists a file with a record analysed elsewhere, and selects it.
    void AddRecord(const wxFileName& name, std::unique_ptr<CMediaInfo> info);

    // The commands, reachable from the menu, the toolbar, the keyboard and
    // the tests.
    void OnOpen(wxCommandEvent& event);
    void OnCloseFile(wxCommandEvent& event);
    void OnSave(wxCommandEvent& event);
    void OnSaveAll(wxCommandEvent& event);
    void OnCopyReport(wxCommandEvent& event);
    void OnShowAll(wxCommandEvent& event);
    void OnQuit(wxCommandEvent& event);
    void OnAbout(wxCommandEvent& event);
    void OnAudioTrack(wxCommandEvent& event);
    void OnDropFiles(wxDropFilesEvent& event);
    void OnCancel(wxCommandEvent& event);
    void OnCloseWindow(wxCloseEvent& event);

    // Whether any folder is being listed, or any file waits for its
    // analysis, is being read, or has its result still on the way.
    bool IsAnalysing() const;
    // The files listed, in list order, and the selected one (-1 for none).
    size_t FileCount() const { return m_entries.size(); }
    const FileEntry& Entry(size_t index) const { return *m_entries[index]; }
    long Selected() const { return m_selected; }
    // Shows the file at index (-1: none) and selects its row.
    void Select(long index);

private:
    void BuildMenuBar();
    void BuildToolBar();
    wxBoxSizer* AddInfoRow(const wxString& label, FieldGroup& group, int minChars = 0);
    wxBoxSizer* AddTrackChoiceRow(const wxString& label);

    // Adds name to the list (or queues it again); the entry.
    FileEntry* AddEntry(const wxFileName& name);
    // Adds the files (absolute paths in bytes) and shows the list; with
    // selectFirst the first of them is selected.
    // cancelled: listed as not analysed (a walk that Annuler stopped).
    void AddFiles(const std::vector<std::string>& paths, bool selectFirst, bool cancelled = false);
    FileEntry* SelectedEntry() const;
    long IndexOf(const FileEntry* entry) const;

    void OnAnalysisDone(wxThreadEvent& event);
    void OnFolderListed(wxThreadEvent& event);
    void OnProgressTimer(wxTimerEvent& event);
    // Marks the files that the workers have taken as running; whether the
    // selected one was among them.
    bool UpdateRunningStates();
    void OnListSelect(wxListEvent& event);
    wxString CellText(long row, long column) const;

    void UpdateState();
    void UpdateDisplay();
    void UpdateTitle();
    void UpdateGauge();
    void ShowGeneralInfo(const FileEntry* entry);
    void ShowAudioTrack(uint32_t track);
    void UpdateReportView();
    // The whole text report of the entry (tags and track details included),
    // as wide text with plain line ends.
    wxString ReportText(const FileEntry& entry) const;

    // The save dialog for the document that document() builds with the
    // writer of the filter chosen; starts in folder, proposing base with the
    // first filter's extension.
    void SaveDocument(const wxString& folder, const wxString& base,
                      const std::function<std::string(const ReportWriter&)>& document);

    void KeepFocusUsable();
    void ShowError(const wxString& text);
    // The shortcuts of the menu, for windows of their own (the about box)
    // that pass them on to the frame.
    void ForwardShortcuts(wxWindow* window);

    wxPanel* m_panel;
    wxToolBar* m_toolBar;
    // The fields, each written through its group only: "Fichier :",
    // "Taille :", "Type :", "Intégrité :"; the title, artist and album; the
    // six video fields; the five audio fields of the track chosen in
    // m_trackChoice; the subtitle count.
    FieldGroup m_general;
    FieldGroup m_tags;
    FieldGroup m_video;
    FieldGroup m_audio;
    FieldGroup m_subtitles;
    wxComboBox* m_trackChoice;
    ProgressGauge* m_gauge;
    wxButton* m_cancelButton;
    FileListCtrl* m_list;

    std::vector<std::unique_ptr<FileEntry>> m_entries;
    std::unordered_map<uint64_t, FileEntry*> m_byId;
    std::unordered_map<std::string, FileEntry*> m_byPath;
    uint64_t m_nextId;
    long m_selected;
    std::unique_ptr<AnalysisQueue> m_queue;
    // The drops that hold a folder are listed by a walk of their own; the
    // batches under way, and the one whose first file is to be selected.
    std::unique_ptr<FolderLister> m_lister;
    uint64_t m_nextBatch;
    size_t m_batchesListing;
    uint64_t m_selectFirstOf;
    uint64_t m_cancelledBelow;  // batches before it were cancelled
    wxTimer m_progressTimer;
    // The about box and the report view while they are open (each destroys
    // itself).
    wxWeakRef<wxDialog> m_about;
    wxWeakRef<ReportView> m_reportView;

    wxDECLARE_EVENT_TABLE();
};

#endif
