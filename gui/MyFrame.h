#ifndef VIMETRA_GUI_MYFRAME_H
#define VIMETRA_GUI_MYFRAME_H

#include <cstdint>

#include <wx/filename.h>
#include <wx/dialog.h>
#include <wx/frame.h>
#include <wx/weakref.h>

#include "gui/FieldGroup.h"

class AboutBox;
class CAnalyser;
class CMediaInfo;
class InfoField;
class MyApp;
class wxBoxSizer;
class wxButton;
class wxComboBox;
class wxDropFilesEvent;
class ProgressGauge;
class wxPanel;
class wxToolBar;

enum
{
    ID_OPEN = 5000,
    ID_CLOSE = 5001,
    ID_SAVE = 5003,
    ID_ABOUT = 5013,
    ID_AUDIO_TRACK = 6000,
    ID_CANCEL_ANALYSIS = 6001
};

// The main window: a fixed-size frame whose panel holds the toolbar, the
// read-only fields of the record on show, the audio track list, and the
// gauge and "Annuler" button of a running Ogg scan.
//
// The state is the record on show (m_info) and the analysis under way
// (m_analyser); the tools, the title and the fields are derived from them
// (UpdateState, UpdateDisplay) and never read back.
//
// An analysis runs inside the command that started it; an Ogg scan lets
// events run nested inside it (wxApp::Yield), so every command may be
// re-entered while m_analyser is set. The open commands refuse then, and a
// close request is held back until the scan has returned, since the scan
// still uses the gauge and the button.
class MyFrame : public wxFrame
{
public:
    MyFrame(const wxString& title, MyApp* app);
    ~MyFrame() override;

    // Analyses path and shows it: the open dialog, a drop on the frame or on
    // a field, and the command line's --window all come here. Does nothing
    // while an analysis runs.
    void OpenFile(const wxString& path);

    // The commands, reachable from the toolbar, the keyboard and the tests.
    void OnOpen(wxCommandEvent& event);
    void OnCloseFile(wxCommandEvent& event);
    void OnSave(wxCommandEvent& event);
    void OnAbout(wxCommandEvent& event);
    void OnAudioTrack(wxCommandEvent& event);
    void OnDropFiles(wxDropFilesEvent& event);
    void OnCancel(wxCommandEvent& event);
    void OnCloseWindow(wxCloseEvent& event);

    // Whether an analysis runs (the window is then inside AnalysePendingFile).
    bool IsAnalysing() const { return m_analyser != nullptr; }

private:
    void BuildToolBar();
    wxBoxSizer* AddInfoRow(const wxString& label, FieldGroup& group, int minChars = 0);
    wxBoxSizer* AddTrackChoiceRow(const wxString& label);

    void UpdateState();
    void UpdateDisplay();
    void UpdateTitle();
    void ShowGeneralInfo();
    void ShowAudioTrack(uint32_t track);

    void KeepFocusUsable();
    void ShowError(const wxString& text);

    void AnalysePendingFile();

    MyApp* m_app;
    wxPanel* m_panel;
    wxToolBar* m_toolBar;
    // The fields, each written through its group only: "Fichier :",
    // "Taille :", "Type :"; the six video fields; the five audio fields of
    // the track chosen in m_trackChoice; the subtitle count.
    FieldGroup m_general;
    FieldGroup m_video;
    FieldGroup m_audio;
    FieldGroup m_subtitles;
    wxComboBox* m_trackChoice;
    ProgressGauge* m_gauge;
    wxButton* m_cancelButton;
    CMediaInfo* m_info;
    CAnalyser* m_analyser;
    wxFileName m_currentFile;
    wxFileName m_pendingFile;
    // The record on show is what a scan read before Annuler stopped it.
    bool m_interrupted;
    // Annuler was pressed during the analysis under way.
    bool m_cancelRequested;
    // The about box while it is open (it destroys itself).
    wxWeakRef<wxDialog> m_about;
    // The user asked to close the window while a scan ran.
    bool m_closePending;

    wxDECLARE_EVENT_TABLE();
};

#endif
