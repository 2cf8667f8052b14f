#include <libintl.h>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/dcclient.h>
#include <wx/dnd.h>
#include <wx/filedlg.h>
#include <wx/gauge.h>
#include <wx/msgdlg.h>
#include <wx/panel.h>
#include <wx/statbox.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/toolbar.h>
#include <wx/translation.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include "tests/TestFiles.h"
#include "tests/gui/WindowFixture.h"
#include "gui/MyFrame.h"

namespace
{
// The open dialog's filters: every type that an analyser knows first, then
// one family after the other, then every file.
const wxString OpenFilter = wxS(
    "Tous les types supportés|*.avi;*.ogm;*.ogg;*.ogv;*.oga;*.opus;*.spx;*.mp3;*.mpa;*.mp2;*.mp4;*.m4a;*.m4v;"
    "*.m4b;*.mov;*.3gp;*.mkv;*.mka;*.webm;*.wmv;*.wma;*.asf;*.flac;*.wav;*.aif;*.aiff;*.aifc;*.wv;*.ape;*.mpc;"
    "*.mp+;*.mpp;*.tta;*.dsf;*.dff;*.mpg;*.mpeg;*.vob;*.m2p;*.ts;*.m2ts;*.mts;*.m2t;*.flv;*.amr;*.awb;*.aac;"
    "*.adts;*.ac3;*.eac3;*.ec3;*.dts;*.dtshd|"
    "Fichiers AVI (*.avi)|*.avi|Fichiers Ogg Media (*.ogm)|*.ogm|"
    "Fichiers Ogg (*.ogg;*.ogv;*.oga;*.opus;*.spx)|*.ogg;*.ogv;*.oga;*.opus;*.spx|"
    "Fichiers Mpeg Audio (*.mp3;*.mpa;*.mp2)|*.mp3;*.mpa;*.mp2|"
    "Fichiers MP4 et QuickTime (*.mp4;*.m4a;*.m4v;*.m4b;*.mov;*.3gp)|*.mp4;*.m4a;*.m4v;*.m4b;*.mov;*.3gp|"
    "Fichiers Matroska et WebM (*.mkv;*.mka;*.webm)|*.mkv;*.mka;*.webm|"
    "Fichiers Windows Media (*.wmv;*.wma;*.asf)|*.wmv;*.wma;*.asf|Fichiers FLAC (*.flac)|*.flac|"
    "Fichiers WAV (*.wav)|*.wav|Fichiers AIFF (*.aif;*.aiff;*.aifc)|*.aif;*.aiff;*.aifc|"
    "Fichiers WavPack (*.wv)|*.wv|Fichiers Monkey's Audio (*.ape)|*.ape|"
    "Fichiers Musepack (*.mpc;*.mp+;*.mpp)|*.mpc;*.mp+;*.mpp|Fichiers TTA (*.tta)|*.tta|"
    "Fichiers DSD (*.dsf;*.dff)|*.dsf;*.dff|Fichiers MPEG-PS (*.mpg;*.mpeg;*.vob;*.m2p)|*.mpg;*.mpeg;*.vob;*.m2p|"
    "Fichiers MPEG-TS (*.ts;*.m2ts;*.mts;*.m2t)|*.ts;*.m2ts;*.mts;*.m2t|Fichiers FLV (*.flv)|*.flv|Fichiers AMR (*.amr;*.awb)|*.amr;*.awb|"
    "Fichiers AAC (*.aac;*.adts)|*.aac;*.adts|Fichiers AC-3 (*.ac3;*.eac3;*.ec3)|*.ac3;*.eac3;*.ec3|"
    "Fichiers DTS (*.dts;*.dtshd)|*.dts;*.dtshd|"
    "Tous les fichiers (*)|*");

// Every labelled field of the window, in the order of creation.
const char* const Labels[] = {"Fichier :",         "Taille :",          "Type :",
                              "Intégrité :",       "Durée :",           "Résolution :",      "Codec vidéo :",
                              "Framerate :",       "Bitrate :",         "Qualité :",
                              "Choix de la piste audio :",              "Durée :",
                              "Nombre de canaux :", "Codec audio :",    "Fréquence :",
                              "Bitrate :",         "Nombre de pistes sous-titres :",
                              "Titre :",           "Artiste :",         "Album :"};

struct Shown
{
    // label, occurrence, text
    const char* label;
    int occurrence;
    const char* text;
};
}

class MainWindow : public WindowFixture
{
protected:
    // Opens path through the toolbar's open command and its dialog.
    void OpenThroughDialog(const std::string& path)
    {
        wxTEST_DIALOG(Command(ID_OPEN), Answer<wxFileDialog>([&](wxFileDialog* dialog) {
                          EXPECT_EQ(wxS("Fichier à analyser"), dialog->GetMessage());
                          EXPECT_EQ(OpenFilter, dialog->GetWildcard());
                          EXPECT_EQ(0, dialog->GetFilterIndex());
                          EXPECT_TRUE(dialog->HasFlag(wxFD_OPEN));
                          EXPECT_FALSE(dialog->HasFlag(wxFD_FILE_MUST_EXIST));
                          Choose(dialog, path);
                          return wxID_OK;
                      }));
        EXPECT_TRUE(WaitForAnalyses());
    }

    // Answers the save dialog with path and the filter at that position. The
    // dialog proposes the analysed file's name with the text report's
    // extension.
    Answer<wxFileDialog> SaveAnswer(const std::string& path, int filter)
    {
        return Answer<wxFileDialog>([this, path, filter](wxFileDialog* dialog) {
            EXPECT_EQ(wxS("Enregistrer les Information"), dialog->GetMessage());
            EXPECT_EQ(wxS("Fichier texte (*.txt)|*.txt|Fichier XML (*.xml)|*.xml|Fichier JSON (*.json)|*.json"),
                      dialog->GetWildcard());
            EXPECT_TRUE(dialog->HasFlag(wxFD_SAVE));
            EXPECT_TRUE(dialog->HasFlag(wxFD_OVERWRITE_PROMPT));
            const wxString shown = frame->GetTitle().AfterFirst(':').Trim(false);
            EXPECT_EQ(shown.BeforeLast('.') + wxS(".txt"), dialog->GetFilename());
            Choose(dialog, path);
            dialog->SetFilterIndex(filter);
            return wxID_OK;
        });
    }

    void SaveThroughDialog(const std::string& path, int filter)
    {
        wxTEST_DIALOG(Command(ID_SAVE), SaveAnswer(path, filter));
    }

    void ExpectFields(const std::vector<Shown>& expected)
    {
        for (const Shown& s : expected)
            EXPECT_EQ(wxString::FromUTF8(s.text), Text(wxString::FromUTF8(s.label), s.occurrence))
                << s.label << " #" << s.occurrence;
    }

    void ExpectAllEmpty()
    {
        for (const char* label : Labels)
        {
            const wxString l = wxString::FromUTF8(label);
            if (l == wxS("Choix de la piste audio :"))
                continue;
            for (int k = 0; Field(l, k) != nullptr; ++k)
                EXPECT_EQ(wxString(), Text(l, k)) << label << " #" << k;
        }
        EXPECT_EQ(0u, Tracks()->GetCount());
        EXPECT_EQ(wxNOT_FOUND, Tracks()->GetSelection());
    }

    void ExpectTools(bool open, bool close, bool save)
    {
        EXPECT_EQ(open, Enabled(ID_OPEN));
        EXPECT_EQ(close, Enabled(ID_CLOSE));
        EXPECT_EQ(save, Enabled(ID_SAVE));
        EXPECT_TRUE(Enabled(ID_ABOUT));
    }

    // The error box of a file that no analyser recognises, or another text.
    static Answer<wxMessageDialog> ErrorBox(const wxString& text = wxS("Erreur : Format de fichier invalide"))
    {
        return Answer<wxMessageDialog>([text](wxMessageDialog* box) {
            EXPECT_EQ(text, box->GetMessage());
            EXPECT_EQ(wxS("Erreur"), box->GetCaption());
            EXPECT_TRUE(box->GetMessageDialogStyle() & wxICON_ERROR);
            return wxID_OK;
        });
    }
};

TEST_F(MainWindow, StartsEmptyWithItsLayoutToolsAndControls)
{
    EXPECT_EQ(wxS("Vimetra"), frame->GetTitle());
    // Fixed size: no resizable border, no maximise box.
    const long style = frame->GetWindowStyleFlag();
    EXPECT_TRUE(style & wxCAPTION);
    EXPECT_TRUE(style & wxSYSTEM_MENU);
    EXPECT_TRUE(style & wxMINIMIZE_BOX);
    EXPECT_FALSE(style & wxRESIZE_BORDER);
    EXPECT_FALSE(style & wxMAXIMIZE_BOX);
    EXPECT_EQ(frame->GetMinSize(), frame->GetSize());
    EXPECT_TRUE(frame->GetIcon().IsOk());
    EXPECT_EQ(32, frame->GetIcon().GetWidth());

    // One panel; the toolbar belongs to it, not to the frame.
    EXPECT_EQ(nullptr, frame->GetToolBar());
    wxToolBar* tools = Tools();
    ASSERT_NE(nullptr, tools);
    ASSERT_EQ(4u, tools->GetToolsCount());
    const int ids[] = {ID_OPEN, ID_CLOSE, ID_SAVE, ID_ABOUT};
    const wxString tips[] = {wxS("Ouvrir (Ctrl + O)"), wxS("Fermer (Ctrl + W)"), wxS("Enregistrer (Ctrl + S)"),
                             wxS("A Propos... (F1)")};
    for (int i = 0; i < 4; ++i)
    {
        const wxToolBarToolBase* tool = tools->GetToolByPos(i);
        EXPECT_EQ(ids[i], tool->GetId());
        EXPECT_EQ(tips[i], tool->GetShortHelp());
        EXPECT_EQ(wxString(), tool->GetLabel());
        EXPECT_EQ(32, tool->GetNormalBitmap().GetWidth());
        EXPECT_EQ(32, tool->GetNormalBitmap().GetHeight());
    }
    ExpectTools(true, false, false);

    // Labels in creation order, each followed by its read-only field.
    std::vector<wxString> labels;
    std::vector<wxString> boxes;
    wxPanel* panel = dynamic_cast<wxPanel*>(tools->GetParent());
    ASSERT_NE(nullptr, panel);
    for (wxWindow* child : panel->GetChildren())
    {
        if (wxStaticBox* box = dynamic_cast<wxStaticBox*>(child))
            boxes.push_back(box->GetLabel());
        else if (wxStaticText* text = dynamic_cast<wxStaticText*>(child))
            labels.push_back(text->GetLabel());
    }
    ASSERT_EQ(std::size(Labels), labels.size());
    for (size_t i = 0; i < labels.size(); ++i)
        EXPECT_EQ(wxString::FromUTF8(Labels[i]), labels[i]);
    EXPECT_EQ((std::vector<wxString>{wxS("Général"), wxS("Video"), wxS("Audio"), wxS("Sous-Titres"), wxS("Tags")}),
              boxes);
    wxTextCtrl* size = Field(wxS("Taille :"));
    ASSERT_NE(nullptr, size);
    EXPECT_FALSE(size->IsEditable());

    wxComboBox* tracks = Tracks();
    ASSERT_NE(nullptr, tracks);
    EXPECT_TRUE(tracks->HasFlag(wxCB_READONLY));
    ExpectAllEmpty();

    wxButton* cancel = dynamic_cast<wxButton*>(frame->FindWindow(ID_CANCEL_ANALYSIS));
    ASSERT_NE(nullptr, cancel);
    EXPECT_EQ(wxS("Annuler"), cancel->GetLabel());
    EXPECT_FALSE(cancel->IsEnabled());
    wxGauge* gauge = dynamic_cast<wxGauge*>(frame->FindWindowByName(wxS("gauge")));
    ASSERT_NE(nullptr, gauge);
    EXPECT_EQ(100, gauge->GetRange());
    EXPECT_EQ(0, gauge->GetValue());
}

TEST_F(MainWindow, OpensAnAviFileThroughTheDialogAndShowsEveryField)
{
    // A copy under a short path, which the field shows whole wherever the
    // sources are checked out.
    const std::string path = TestFiles::CopyFixture("avi/xvid-mp3.avi", TestFiles::TempDir(), "xvid-mp3.avi");
    OpenThroughDialog(path);

    EXPECT_EQ(wxS("Vimetra : xvid-mp3.avi"), frame->GetTitle());
    EXPECT_EQ(Path(path), Text(wxS("Fichier :")));
    ExpectFields({{"Type :", 0, "AVI Video"},
                  {"Durée :", 0, "0 h 0 min 1 s"},
                  {"Résolution :", 0, "64x48 (1.33:1)"},
                  {"Codec vidéo :", 0, "XviD (4CC : XVID)"},
                  {"Framerate :", 0, "25.000 fps"},
                  {"Bitrate :", 0, "30 kbits/s"},
                  {"Qualité :", 0, "0.391 bits/px"},
                  {"Durée :", 1, "0 h 0 min 1 s"},
                  {"Nombre de canaux :", 0, "1"},
                  {"Codec audio :", 0, "MPEG-Layer3 (MP3) (0x0055)"},
                  {"Fréquence :", 0, "44100 Hz"},
                  {"Bitrate :", 1, "64 kbits/s"},
                  {"Nombre de pistes sous-titres :", 0, "0"}});
    EXPECT_EQ(wxS("0.022 Mo"), Text(wxS("Taille :")));  // 23212 bytes
    ASSERT_EQ(1u, Tracks()->GetCount());
    EXPECT_EQ(wxS("1 : MPEG-Layer3 (MP3), 1 canal"), Tracks()->GetString(0));
    EXPECT_EQ(0, Tracks()->GetSelection());
    ExpectTools(true, true, true);
}

TEST_F(MainWindow, MpegAudioShowsNoVideoAndAviWithoutSoundShowsNoAudio)
{
    Drop({TestFiles::Data("mp3/l3-cbr128-stereo-bare.mp3")});
    ExpectFields({{"Type :", 0, "MPEG Audio"},
                  {"Durée :", 0, "n/a"},
                  {"Résolution :", 0, "n/a"},
                  {"Codec vidéo :", 0, "n/a"},
                  {"Framerate :", 0, "n/a"},
                  {"Bitrate :", 0, "n/a"},
                  {"Qualité :", 0, "n/a"},
                  {"Durée :", 1, "0 h 0 min 1 s"},
                  {"Nombre de canaux :", 0, "2"},
                  {"Codec audio :", 0, "MPEG1 Layer 3"},
                  {"Fréquence :", 0, "44100 Hz"},
                  {"Bitrate :", 1, "128 kbits/s"},
                  {"Nombre de pistes sous-titres :", 0, "0"}});

    // The next file replaces every field of the previous one.
    Drop({TestFiles::Data("avi/rawvideo.avi")});
    EXPECT_EQ(wxS("Vimetra : rawvideo.avi"), frame->GetTitle());
    ExpectFields({{"Type :", 0, "AVI Video"},
                  {"Durée :", 0, "0 h 0 min 1 s"},
                  {"Résolution :", 0, "32x24 (1.33:1)"},
                  {"Framerate :", 0, "5.000 fps"},
                  {"Qualité :", 0, "24.219 bits/px"},
                  {"Durée :", 1, "n/a"},
                  {"Nombre de canaux :", 0, "n/a"},
                  {"Codec audio :", 0, "n/a"},
                  {"Fréquence :", 0, "n/a"},
                  {"Bitrate :", 1, "n/a"},
                  {"Nombre de pistes sous-titres :", 0, "0"}});
    EXPECT_EQ(0u, Tracks()->GetCount());
    ExpectTools(true, true, true);
}

TEST_F(MainWindow, PickingAnAudioTrackShowsThatTrack)
{
    Drop({TestFiles::Data("avi/huffyuv-2audio.avi")});
    ASSERT_EQ(2u, Tracks()->GetCount());
    // Each track by its number, codec and channels.
    EXPECT_EQ(wxS("1 : MPEG-Layer3 (MP3), 2 canaux"), Tracks()->GetString(0));
    EXPECT_EQ(wxS("2 : PCM, 1 canal"), Tracks()->GetString(1));
    EXPECT_EQ(0, Tracks()->GetSelection());
    ExpectFields({{"Codec audio :", 0, "MPEG-Layer3 (MP3) (0x0055)"}, {"Fréquence :", 0, "22050 Hz"}});

    const auto pick = [&](int entry) {
        Tracks()->SetSelection(entry);
        wxCommandEvent event(wxEVT_COMBOBOX, ID_AUDIO_TRACK);
        event.SetEventObject(Tracks());
        event.SetInt(entry);
        Tracks()->GetEventHandler()->ProcessEvent(event);
    };
    pick(1);
    ExpectFields({{"Durée :", 1, "0 h 0 min 1 s"},
                  {"Nombre de canaux :", 0, "1"},
                  {"Codec audio :", 0, "PCM (0x0001)"},
                  {"Fréquence :", 0, "8000 Hz"},
                  {"Bitrate :", 1, "128 kbits/s"}});
    // The video fields and the title are not touched by a track choice.
    EXPECT_EQ(wxS("Huffman Lossless (4CC : HFYU)"), Text(wxS("Codec vidéo :")));
    pick(0);
    EXPECT_EQ(wxS("2"), Text(wxS("Nombre de canaux :")));
    // Nothing selected: beyond every track, the audio fields are cleared.
    pick(wxNOT_FOUND);
    ExpectFields({{"Durée :", 1, ""}, {"Codec audio :", 0, ""}, {"Bitrate :", 1, ""}});
}

TEST_F(MainWindow, NumbersKeepTheFullStopAndSizesStayRightBeyondFourGigabytes)
{
    // GTK takes the locale from the environment; make sure it is French here
    // even when the suite is started by hand.
    const std::string before = std::setlocale(LC_ALL, nullptr);
    ASSERT_NE(nullptr, std::setlocale(LC_ALL, "fr_FR.UTF-8")) << "run scripts/install-deps: no fr_FR.UTF-8";
    ASSERT_STREQ(",", std::localeconv()->decimal_point);

    const std::string dir = TestFiles::TempDir();
    struct Case
    {
        const char* fixture;
        const char* name;
        long long length;  // the fixture cut, or extended with a hole
        const char* size;
    } cases[] = {
        {"mp3/l3-cbr128-stereo-bare.mp3", "cut.mp3", 1536, "0.001 Mo"},
        {"mp3/l3-cbr128-stereo-bare.mp3", "mega.mp3", 1048576, "1.000 Mo"},
        // Beyond 2 GiB a signed 32-bit length is negative, beyond 4 GiB it
        // wraps: the window reads a 64-bit length.
        {"avi/xvid-mp3.avi", "big.avi", 2684354560LL, "2560.000 Mo"},
        {"avi/xvid-mp3.avi", "huge.avi", 5100273664LL, "4864.000 Mo"},
    };
    for (const Case& c : cases)
    {
        const std::string path = TestFiles::CopyFixture(c.fixture, dir, c.name);
        ASSERT_EQ(0, truncate(path.c_str(), c.length));
        Drop({path});
        EXPECT_EQ(wxString::FromAscii(c.size), Text(wxS("Taille :"))) << c.name;
        unlink(path.c_str());
    }
    Drop({TestFiles::Data("avi/xvid-mp3.avi")});
    ExpectFields({{"Framerate :", 0, "25.000 fps"},
                  {"Qualité :", 0, "0.391 bits/px"},
                  {"Résolution :", 0, "64x48 (1.33:1)"}});
    rmdir(dir.c_str());
    std::setlocale(LC_ALL, before.c_str());
}

TEST_F(MainWindow, TitleShowsTheFullNameAndTheFieldTheFullPath)
{
    const std::string dir = TestFiles::TempDir();
    const std::string path = TestFiles::CopyFixture("avi/xvid-mp3.avi", dir, "a.b.avi");
    Drop({path});
    EXPECT_EQ(wxS("Vimetra : a.b.avi"), frame->GetTitle());
    EXPECT_EQ(Path(path), Text(wxS("Fichier :")));
    EXPECT_EQ(wxString(), Field(wxS("Fichier :"))->GetToolTipText()) << "a path that fits has no tooltip";
    unlink(path.c_str());

    // A name that is not UTF-8 (Latin-1 "é") shows the replacement
    // character, not a character that no font has.
    const std::string latin1 = TestFiles::CopyFixture("avi/xvid-mp3.avi", dir, "caf\xe9.avi");
    Drop({latin1});
    EXPECT_EQ(wxS("Vimetra : caf\uFFFD.avi"), frame->GetTitle());
    EXPECT_TRUE(Text(wxS("Fichier :")).EndsWith(wxS("/caf\uFFFD.avi")));
    unlink(latin1.c_str());

    // A path too long for its field keeps both ends, the whole of it in the
    // tooltip.
    std::string deep = dir;
    for (const char* folder : {"/Films de famille", "/Vacances 2024", "/Bretagne et Normandie", "/Jour 3"})
    {
        deep += folder;
        ASSERT_EQ(0, mkdir(deep.c_str(), 0700));
    }
    const std::string far = TestFiles::CopyFixture("avi/xvid-mp3.avi", deep, "plage.avi");
    Drop({far});
    wxTextCtrl* field = Field(wxS("Fichier :"));
    const wxString shown = field->GetValue();
    EXPECT_TRUE(shown.StartsWith(Path(dir.substr(0, 5)))) << shown.utf8_string();
    EXPECT_TRUE(shown.EndsWith(wxS(" 3/plage.avi"))) << shown.utf8_string();
    EXPECT_TRUE(shown.Contains(wxS("\u2026")));
    EXPECT_LT(shown.length(), Path(far).length());
    wxClientDC dc(field);
    dc.SetFont(field->GetFont());
    EXPECT_LT(dc.GetTextExtent(shown).x, field->GetClientSize().x);
    EXPECT_EQ(Path(far), field->GetToolTipText());
    unlink(far.c_str());
    while (deep != dir)
    {
        rmdir(deep.c_str());
        deep.erase(deep.rfind('/'));
    }
    rmdir(dir.c_str());
}

// The toolkit's own texts and GTK's dialogs speak the language of the
// environment (French under make test).
TEST_F(MainWindow, TheToolkitAndGtkSpeakFrench)
{
    EXPECT_EQ(wxS("Annuler"), wxGetTranslation(wxS("Cancel")));
    // The buttons of GTK's file dialogs, from GTK's own catalogue (the
    // underscore marks the access key).
    const auto gtk = [](const char* text) {
        std::string label = dgettext("gtk30", text);
        label.erase(std::remove(label.begin(), label.end(), '_'), label.end());
        return label;
    };
    EXPECT_EQ("Annuler", gtk("_Cancel"));
    EXPECT_EQ("Enregistrer", gtk("_Save"));
    EXPECT_EQ("Ouvrir", gtk("_Open"));
    // Numbers keep the full stop of the reports.
    EXPECT_STREQ(".", std::localeconv()->decimal_point);
}

// Tab goes down the left column (the integrity line under the type), then
// down the right one.
TEST_F(MainWindow, TabGoesThroughGeneralAudioThenVideo)
{
    wxUIActionSimulator keys;
    frame->Raise();
    Field(wxS("Type :"))->SetFocus();
    Pump(1000, [&] { return wxWindow::FindFocus() == Field(wxS("Type :")); });
    const std::vector<wxWindow*> expected = {Field(wxS("Intégrité :")), Tracks(), Field(wxS("Durée :"), 1),
                                             Field(wxS("Nombre de canaux :"))};
    for (wxWindow* next : expected)
    {
        keys.Char(WXK_TAB);
        Pump(1000, [&] { return wxWindow::FindFocus() == next; });
        EXPECT_EQ(next, wxWindow::FindFocus());
    }
    Field(wxS("Bitrate :"), 1)->SetFocus();
    Pump(1000, [&] { return wxWindow::FindFocus() == Field(wxS("Bitrate :"), 1); });
    keys.Char(WXK_TAB);
    Pump(1000, [&] { return wxWindow::FindFocus() == Field(wxS("Durée :")); });
    EXPECT_EQ(Field(wxS("Durée :")), wxWindow::FindFocus()) << "the video group follows the audio group";
}

// Several files dropped at once are listed in their order and analysed;
// the first is on show, and the arrow keys go through the others.
TEST_F(MainWindow, DroppingThreeFilesListsThemAllAndTheKeysSelectThem)
{
    Drop({TestFiles::Data("avi/rawvideo.avi"), TestFiles::Data("mp3/l3-cbr128-stereo-bare.mp3"),
          TestFiles::Data("avi/xvid-mp3.avi")});
    ASSERT_EQ(3, FileList()->GetItemCount());
    const wxString rows[][3] = {{wxS("rawvideo.avi"), wxS("AVI Video"), wxS("0 h 0 min 1 s")},
                                {wxS("l3-cbr128-stereo-bare.mp3"), wxS("MPEG Audio"), wxS("0 h 0 min 1 s")},
                                {wxS("xvid-mp3.avi"), wxS("AVI Video"), wxS("0 h 0 min 1 s")}};
    for (long row = 0; row < 3; ++row)
        for (long column = 0; column < 3; ++column)
            EXPECT_EQ(rows[row][column], Cell(row, column)) << row << "," << column;
    EXPECT_EQ(wxString(), Cell(0, 3)) << "a whole file has no mark";
    EXPECT_EQ(wxS("Vimetra : rawvideo.avi"), frame->GetTitle());
    EXPECT_EQ(0, frame->Selected());
    EXPECT_EQ(0u, Tracks()->GetCount());
    ExpectTools(true, true, true);

    wxUIActionSimulator keys;
    FocusList();
    keys.Char(WXK_DOWN);
    Pump(2000, [&] { return frame->Selected() == 1; });
    EXPECT_EQ(1, frame->Selected());
    EXPECT_EQ(wxS("Vimetra : l3-cbr128-stereo-bare.mp3"), frame->GetTitle());
    EXPECT_EQ(wxS("MPEG Audio"), Text(wxS("Type :")));
    EXPECT_EQ(wxS("n/a"), Text(wxS("Résolution :")));
    keys.Char(WXK_DOWN);
    Pump(2000, [&] { return frame->Selected() == 2; });
    EXPECT_EQ(wxS("XviD (4CC : XVID)"), Text(wxS("Codec vidéo :")));
    keys.Char(WXK_HOME);
    Pump(2000, [&] { return frame->Selected() == 0; });
    EXPECT_EQ(wxS("Vimetra : rawvideo.avi"), frame->GetTitle());
}

TEST_F(MainWindow, APathThatIsNoFileIsToldAndWhatIsOnShowStays)
{
    const std::string dir = TestFiles::TempDir();
    OpenThroughDialog(TestFiles::Data("avi/xvid-mp3.avi"));
    log.messages.clear();
    wxTEST_DIALOG(Drop({dir + "/missing.avi"}),
                  ErrorBox(wxS("Le fichier « ") + Path(dir) + wxS("/missing.avi » n'existe pas.")));
    EXPECT_EQ(wxS("Vimetra : xvid-mp3.avi"), frame->GetTitle());
    EXPECT_EQ(wxS("XviD (4CC : XVID)"), Text(wxS("Codec vidéo :")));
    EXPECT_EQ(wxS("0.022 Mo"), Text(wxS("Taille :")));
    EXPECT_EQ(1, FileList()->GetItemCount());
    ExpectTools(true, true, true);
    EXPECT_EQ(std::vector<std::string>(), log.messages);
    rmdir(dir.c_str());
}

TEST_F(MainWindow, CancellingTheOpenDialogChangesNothing)
{
    Drop({TestFiles::Data("avi/rawvideo.avi")});
    wxTEST_DIALOG(Command(ID_OPEN), Answer<wxFileDialog>([](wxFileDialog*) { return wxID_CANCEL; }));
    EXPECT_EQ(wxS("Vimetra : rawvideo.avi"), frame->GetTitle());
    ExpectTools(true, true, true);
}

TEST_F(MainWindow, ClosingTheFileEmptiesEveryFieldAndDisablesItsTools)
{
    OpenThroughDialog(TestFiles::Data("avi/huffyuv-2audio.avi"));
    ASSERT_EQ(wxS("AVI Video"), Text(wxS("Type :")));
    Command(ID_CLOSE);
    EXPECT_EQ(wxS("Vimetra"), frame->GetTitle());
    ExpectAllEmpty();
    ExpectTools(true, false, false);

    // With their tools disabled, close and save do nothing: no dialog.
    Command(ID_CLOSE);
    Command(ID_SAVE);
    ExpectAllEmpty();

    // Opening again works as the first time.
    Drop({TestFiles::Data("avi/huffyuv-2audio.avi")});
    EXPECT_EQ(2u, Tracks()->GetCount());
    ExpectTools(true, true, true);
}

// A saved report is the document that the command line writes for that
// file, byte for byte, in the same environment (a French UTF-8 one, with
// accents in the labels and in the file's name), less the separator that
// the command line writes after each text report.
TEST_F(MainWindow, SavesTheReportOfTheFilterChosenWhateverTheName)
{
    const std::string ctype = std::setlocale(LC_CTYPE, nullptr);
    ASSERT_TRUE(ctype.find("UTF-8") != std::string::npos || ctype.find("utf8") != std::string::npos)
        << "run the window tests in fr_FR.UTF-8, not " << ctype;
    const std::string mediaDir = TestFiles::TempDir() + "/Vidéos d'été";
    ASSERT_EQ(0, mkdir(mediaDir.c_str(), 0700));
    const std::string media = TestFiles::CopyFixture("avi/huffyuv-2audio.avi", mediaDir, "Ça tourne.avi");
    Drop({media});
    ASSERT_EQ(wxS("Vimetra : Ça tourne.avi"), frame->GetTitle());

    const std::string separator = "\n\n-----\n\n";
    std::string textReport = TestFiles::RunProgram({media}).out;
    ASSERT_EQ(separator, textReport.substr(textReport.size() - separator.size()));
    textReport.resize(textReport.size() - separator.size());
    const std::string xmlReport = TestFiles::RunProgram({"-x", media}).out;
    ASSERT_NE(std::string::npos, textReport.find("Codec audio : PCM (0x0001)"));
    ASSERT_NE(std::string::npos, textReport.find(u8"Durée")) << "labels in UTF-8";
    ASSERT_NE(std::string::npos, textReport.find(u8"Vidéos d'été/Ça tourne.avi"));
    ASSERT_EQ(0u, xmlReport.find("<?xml version=\"1.0\"?>\n<vimetra>\n<fichier>\r\n"));
    ASSERT_NE(std::string::npos, xmlReport.find(u8"<nom>" + mediaDir + "/Ça tourne.avi</nom>"));
    const std::string jsonReport = TestFiles::RunProgram({"-j", media}).out;
    ASSERT_EQ(0u, jsonReport.find(u8"[\n{\"path\":\"" + mediaDir + "/Ça tourne.avi\""));

    const std::string dir = TestFiles::TempDir();
    struct Case
    {
        const char* name;  // as typed
        int filter;
        std::string expected;
        const char* written;  // the name written
    } cases[] = {
        {"report.txt", 0, textReport, "report.txt"},
        {"report.xml", 1, xmlReport, "report.xml"},
        // The extension follows the filter: another report's is replaced,
        // any other kept.
        {"text-named.xml", 0, textReport, "text-named.txt"},
        {"xml-named.txt", 1, xmlReport, "xml-named.xml"},
        {"report.2024", 1, xmlReport, "report.2024.xml"},
        {"report.json", 2, jsonReport, "report.json"},
    };
    for (const Case& c : cases)
    {
        SaveThroughDialog(dir + "/" + c.name, c.filter);
        EXPECT_EQ(c.expected, TestFiles::ReadFile(dir + "/" + c.written)) << c.name;
        if (std::string(c.name) != c.written)
        {
            EXPECT_NE(0, access((dir + "/" + c.name).c_str(), F_OK)) << c.name;
        }
    }
    // Saving again replaces the file rather than adding to it.
    SaveThroughDialog(dir + "/report.txt", 0);
    EXPECT_EQ(textReport, TestFiles::ReadFile(dir + "/report.txt"));

    // A name without extension gets the filter's; when the name so made
    // exists, the window asks before replacing it.
    SaveThroughDialog(dir + "/bare", 1);
    EXPECT_EQ(xmlReport, TestFiles::ReadFile(dir + "/bare.xml"));
    EXPECT_NE(0, access((dir + "/bare").c_str(), F_OK));
    TestFiles::WriteFile(dir + "/bare.txt", "ancien\n");
    for (const int answer : {wxID_NO, wxID_YES})
    {
        wxTEST_DIALOG(Command(ID_SAVE), SaveAnswer(dir + "/bare", 0),
                      Answer<wxMessageDialog>([&](wxMessageDialog* box) {
                          EXPECT_EQ(wxS("Le fichier « bare.txt » existe déjà. Voulez-vous le remplacer ?"),
                                    box->GetMessage());
                          return answer;
                      }));
        EXPECT_EQ(answer == wxID_YES ? textReport : std::string("ancien\n"),
                  TestFiles::ReadFile(dir + "/bare.txt"));
    }

    // Cancelling the dialog writes nothing.
    wxTEST_DIALOG(Command(ID_SAVE), Answer<wxFileDialog>([&](wxFileDialog* dialog) {
                      dialog->SetPath(Path(dir + "/cancelled.txt"));
                      return wxID_CANCEL;
                  }));
    EXPECT_NE(0, access((dir + "/cancelled.txt").c_str(), F_OK));

    // Saving changes nothing on show.
    EXPECT_EQ(wxS("Vimetra : Ça tourne.avi"), frame->GetTitle());
    ExpectTools(true, true, true);
    for (const Case& c : cases)
        unlink((dir + "/" + c.written).c_str());
    unlink((dir + "/bare.xml").c_str());
    unlink((dir + "/bare.txt").c_str());
    rmdir(dir.c_str());
    unlink(media.c_str());
    rmdir(mediaDir.c_str());
    rmdir(mediaDir.substr(0, mediaDir.rfind('/')).c_str());
}

TEST_F(MainWindow, ASaveTargetThatCannotBeWrittenIsToldAndLosesNothing)
{
    Drop({TestFiles::Data("avi/xvid-mp3.avi")});
    const std::string dir = TestFiles::TempDir();
    // Nobody, root included, can create a file in /proc.
    const std::string target = "/proc/vimetra-report.txt";
    log.messages.clear();
    wxString told;
    wxTEST_DIALOG(Command(ID_SAVE), SaveAnswer(target, 0), Answer<wxMessageDialog>([&](wxMessageDialog* box) {
                      told = box->GetMessage();
                      EXPECT_EQ(wxS("Erreur"), box->GetCaption());
                      return wxID_OK;
                  }));
    EXPECT_NE(0, access(target.c_str(), F_OK));
    EXPECT_TRUE(told.StartsWith(wxS("Le rapport n'a pas pu être écrit dans « /proc/vimetra-report.txt » : ")))
        << told.utf8_string();
    EXPECT_EQ(std::vector<std::string>(), log.messages) << "one message, the window's own";

    EXPECT_EQ(wxS("Vimetra : xvid-mp3.avi"), frame->GetTitle());
    EXPECT_EQ(wxS("XviD (4CC : XVID)"), Text(wxS("Codec vidéo :")));
    ExpectTools(true, true, true);
    // And a good target still works afterwards.
    SaveThroughDialog(dir + "/ok.txt", 0);
    EXPECT_NE(std::string::npos, TestFiles::ReadFile(dir + "/ok.txt").find("XviD (4CC : XVID)"));
    unlink((dir + "/ok.txt").c_str());
    rmdir(dir.c_str());
}

// The about box shows the program's icon and every line whole (a message
// box wrapped the addresses in the middle); it is not modal.
TEST_F(MainWindow, AboutBoxTellsTheVersionAndTheLibraries)
{
    Tools()->OnLeftClick(ID_ABOUT, false);
    Pump(3000, [] { return AboutWindow() != nullptr; });
    wxDialog* about = AboutWindow();
    ASSERT_NE(nullptr, about);
    wxStaticText* text = nullptr;
    wxStaticBitmap* icon = nullptr;
    for (wxWindow* child : about->GetChildren())
    {
        text = text != nullptr ? text : dynamic_cast<wxStaticText*>(child);
        icon = icon != nullptr ? icon : dynamic_cast<wxStaticBitmap*>(child);
    }
    ASSERT_NE(nullptr, text);
    ASSERT_NE(nullptr, icon);
    EXPECT_EQ(32, icon->GetBitmap().GetWidth());
    const wxString label = text->GetLabel();
    EXPECT_TRUE(label.StartsWith(wxS("Vimetra analyse les fichiers :\n    AVI, Ogg,"))) << label.utf8_string();
    EXPECT_TRUE(label.Contains(wxS("\nVersion 0.1.0\n\n"))) << label.utf8_string();
    const wxString wx = wxS("    - wxWindows sous wxWindows Library License (https://www.wxwidgets.org)");
    EXPECT_TRUE(label.Contains(wxS("Utilise les librairies :\n") + wx + wxS("\n")));
    EXPECT_TRUE(label.Contains(wxS("    - libOgg et libVorbis sous BSD-like license (https://xiph.org)\n")));
    // As wide as its longest line: no line is broken.
    wxClientDC dc(text);
    dc.SetFont(text->GetFont());
    EXPECT_GE(text->GetSize().x, dc.GetTextExtent(wx).x);
    EXPECT_TRUE(about->IsShown());
    EXPECT_FALSE(about->IsModal());
    // F1 while it is open brings the same box forward, no second one.
    Command(ID_ABOUT);
    Pump(50);
    EXPECT_EQ(about, AboutWindow());
    EXPECT_TRUE(CloseAboutWindow());
}

// Real key presses through the X server: the shortcuts sit on the frame,
// so they work from whichever field has the focus.
TEST_F(MainWindow, KeyboardShortcutsWorkFromAnyFieldAndRespectTheToolStates)
{
    wxUIActionSimulator keys;
    const auto focusAndWait = [&](wxWindow* target) {
        frame->Raise();
        target->SetFocus();
        Pump(1000, [&] { return wxWindow::FindFocus() == target; });
        ASSERT_EQ(target, wxWindow::FindFocus());
    };
    // Nothing on show: Ctrl+S and Ctrl+W do nothing (an unexpected dialog
    // would fail); F1, sent after them, proves that they were handled.
    focusAndWait(Field(wxS("Qualité :")));
    keys.Char('s', wxMOD_CONTROL);
    keys.Char('w', wxMOD_CONTROL);
    keys.Char(WXK_F1);
    EXPECT_TRUE(CloseAboutWindow());

    // Ctrl+O from the track list opens the dialog.
    focusAndWait(Tracks());
    bool openShown = false;
    wxTEST_DIALOG(
        {
            keys.Char('o', wxMOD_CONTROL);
            Pump(3000, [&] { return openShown; });
        },
        Answer<wxFileDialog>([&](wxFileDialog* dialog) {
            openShown = true;
            Choose(dialog, TestFiles::Data("avi/xvid-mp3.avi"));
            return wxID_OK;
        }));
    EXPECT_EQ(wxS("Vimetra : xvid-mp3.avi"), frame->GetTitle());

    // Ctrl+S saves, Ctrl+W closes.
    const std::string dir = TestFiles::TempDir();
    focusAndWait(Field(wxS("Fichier :")));
    bool saveShown = false;
    wxTEST_DIALOG(
        {
            keys.Char('s', wxMOD_CONTROL);
            Pump(3000, [&] { return saveShown; });
        },
        Answer<wxFileDialog>([&](wxFileDialog* dialog) {
            saveShown = true;
            Choose(dialog, dir + "/keys.txt");
            return wxID_OK;
        }));
    EXPECT_NE(std::string::npos, TestFiles::ReadFile(dir + "/keys.txt").find("Type : AVI Video"));
    keys.Char('w', wxMOD_CONTROL);
    Pump(3000, [&] { return frame->GetTitle() == wxS("Vimetra"); });
    EXPECT_EQ(wxS("Vimetra"), frame->GetTitle());
    ExpectTools(true, false, false);
    unlink((dir + "/keys.txt").c_str());
    rmdir(dir.c_str());
}

// A track chosen with the mouse, then the file closed with Ctrl+W: the
// shortcuts still reach the window.
TEST_F(MainWindow, ShortcutsStillWorkAfterATrackIsChosenWithTheMouseAndTheFileClosed)
{
    PickTheSecondTrackWithTheMouse(300);
    if (HasFatalFailure())
        return;
    wxUIActionSimulator input;

    input.Char('w', wxMOD_CONTROL);
    Pump(2000, [&] { return frame->GetTitle() == wxS("Vimetra"); });
    ASSERT_EQ(wxS("Vimetra"), frame->GetTitle());
    EXPECT_TRUE(CtrlOShowsTheOpenDialog(input));
    input.Char(WXK_F1);
    EXPECT_TRUE(CloseAboutWindow());
}

// A real drag and drop through the X server: a small window of this process
// drags a file (text/uri-list) with the mouse driven by XTest, and drops it
// over a read-only field (GTK's entries catch every drop over them, so each
// field hands files on to the frame), then over a label.
TEST_F(MainWindow, ARealDragOfAFileOverTheWindowOpensIt)
{
    wxFrame* source = new wxFrame(nullptr, wxID_ANY, wxS("source"), wxPoint(0, 0), wxSize(80, 80));
    wxPanel* grip = new wxPanel(source);
    std::string dragged;
    bool dragging = false;
    grip->Bind(wxEVT_LEFT_DOWN, [&](wxMouseEvent&) {
        wxFileDataObject data;
        data.AddFile(Path(dragged));
        wxDropSource drag(data, grip);
        dragging = true;
        drag.DoDragDrop(wxDrag_CopyOnly);
        dragging = false;
    });
    source->Show();
    Pump(200);

    wxUIActionSimulator mouse;
    wxPoint from;
    wxPoint to;
    int step = -1;
    wxTimer driver;
    driver.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        // Moves only once the toolkit's drag loop runs, which it does
        // inside the button press.
        if (step < 0 || !dragging)
            return;
        ++step;
        if (step <= 10)
            mouse.MouseMove(from + (to - from) * step / 10);
        else if (step == 14)
            mouse.MouseUp();
    });
    driver.Start(40);

    struct Case
    {
        const char* target;  // label whose field, or which itself, is the drop point
        bool onField;
        const char* file;
    } cases[] = {{"Qualité :", true, "avi/rawvideo.avi"}, {"Type :", false, "avi/xvid-mp3.avi"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.target);
        dragged = TestFiles::Data(c.file);
        wxWindow* over = Field(wxString::FromUTF8(c.target));
        ASSERT_NE(nullptr, over);
        if (!c.onField)
            over = over->GetPrevSibling();  // the label itself
        from = source->GetScreenRect().GetPosition() + wxPoint(40, 40);
        to = over->GetScreenRect().GetPosition() + over->GetSize() / 2;
        mouse.MouseMove(from);
        Pump(200);
        step = 0;
        mouse.MouseDown();
        const wxString expected = wxS("Vimetra : ") + Path(c.file).AfterLast('/');
        Pump(5000, [&] { return frame->GetTitle() == expected; });
        EXPECT_EQ(expected, frame->GetTitle());
        step = -1;
        Pump(5000, [&] { return !dragging; });
        ASSERT_FALSE(dragging);
        Pump(300);
    }
    driver.Stop();
    source->Destroy();
}
