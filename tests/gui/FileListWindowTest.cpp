#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <wx/app.h>
#include <wx/clipbrd.h>
#include <wx/combobox.h>
#include <wx/dataobj.h>
#include <wx/filedlg.h>
#include <wx/menu.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>
#include <wx/weakref.h>

#include "gui/MyFrame.h"
#include "model/CMediaInfo.h"
#include "tests/TestFiles.h"
#include "tests/gui/WindowFixture.h"

namespace
{
// Twenty files of every kind, two of them one folder down: media of ten
// families, a cut AVI, a text file and an empty one.
const char* const kMixed[] = {"avi/xvid-mp3.avi",        "avi/huffyuv-2audio.avi",   "avi/xvid-mp3-cut-4096.avi",
                              "ogg/ogm-video-mp3-ac3-text.ogm", "ogg/oggenc-stereo-44100.ogg",
                              "mp3/l3-cbr128-stereo-id3.mp3",   "mp3/l2-mpeg1-192-stereo.mp2",
                              "iso/h264-aac.mp4",        "iso/aac.m4a",              "matroska/h264-2audio-srt.mkv",
                              "matroska/vp9-opus.webm",  "asf/wmv2-wmav2.wmv",       "flac/s16-stereo-44100.flac",
                              "wave/../aiff/sox-s16-stereo-22050.aiff",              "ac3/stereo-48000.ac3",
                              "flv/h264-aac.flv",        "mpegps/mpeg1-mp2.mpg",     "mp3/text-with-ff-fb.txt"};

std::string Clipboard()
{
    wxString text;
    if (wxTheClipboard->Open())
    {
        wxTextDataObject data;
        if (wxTheClipboard->GetData(data))
            text = data.GetText();
        wxTheClipboard->Close();
    }
    return text.utf8_string();
}

// A report's bytes with plain line ends, as the window shows text.
std::string PlainLines(std::string text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i)
        if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n'))
            out += text[i];
    return out;
}

std::string WithoutSeparator(std::string report)
{
    const std::string separator = "\n\n-----\n\n";
    if (report.size() >= separator.size() && report.compare(report.size() - separator.size(), separator.size(),
                                                            separator) == 0)
        report.resize(report.size() - separator.size());
    return report;
}
}

class FileListWindow : public WindowFixture
{
protected:
    // Saves every file listed through "Enregistrer tout" with that filter.
    void SaveAll(const std::string& path, int filter)
    {
        ASSERT_TRUE(frame->GetMenuBar()->IsEnabled(ID_SAVE_ALL));
        wxTEST_DIALOG(Command(ID_SAVE_ALL), Answer<wxFileDialog>([&](wxFileDialog* dialog) {
                          EXPECT_EQ(wxS("rapport.txt"), dialog->GetFilename());
                          Choose(dialog, path);
                          dialog->SetFilterIndex(filter);
                          return wxID_OK;
                      }));
    }
};

// A folder dropped on the window is walked as "vimetra -r" walks it: one row
// per regular file, in the same order; "Enregistrer tout" writes the
// command line's document over it, byte for byte, in each format.
TEST_F(FileListWindow, ADroppedFolderOfTwentyFilesListsThemAllAndSavesWhatTheCommandLineWrites)
{
    const std::string dir = TestFiles::TempDir() + "/Musique et films";
    ASSERT_EQ(0, mkdir(dir.c_str(), 0700));
    ASSERT_EQ(0, mkdir((dir + "/Plus loin").c_str(), 0700));
    std::vector<std::string> made;
    int n = 0;
    for (const char* fixture : kMixed)
    {
        const std::string name = std::string(fixture);
        const std::string folder = ++n % 7 == 0 ? dir + "/Plus loin" : dir;
        made.push_back(folder + "/" + name.substr(name.rfind('/') + 1));
        TestFiles::WriteFile(made.back(), TestFiles::ReadFile(TestFiles::Data(fixture)));
    }
    made.push_back(dir + "/vide.avi");
    TestFiles::WriteFile(made.back(), "");
    made.push_back(dir + "/notes été.ogg");
    TestFiles::WriteFile(made.back(), "Ceci n'est pas un film.\n");
    ASSERT_EQ(20u, made.size());

    Drop({dir});
    ASSERT_EQ(20, FileList()->GetItemCount());
    EXPECT_EQ(20u, frame->FileCount());

    // The rows of recognised files come in the order of the command line's
    // reports; the others are marked.
    const std::string text = TestFiles::RunProgram({"-r", dir}).out;
    std::vector<std::string> reported;
    for (size_t at = text.find("Fichier : "); at != std::string::npos; at = text.find("Fichier : ", at + 1))
        reported.push_back(text.substr(at + 10, text.find("\r\n", at) - at - 10));
    std::vector<std::string> listed;
    int notRecognised = 0;
    int empty = 0;
    for (size_t i = 0; i < frame->FileCount(); ++i)
    {
        const FileEntry& entry = frame->Entry(i);
        EXPECT_EQ(entry.NameText(), Cell(static_cast<long>(i), 0));
        if (entry.state == FileEntry::Done)
            listed.push_back(entry.path);
        notRecognised += Cell(static_cast<long>(i), 3) == wxS("non reconnu");
        empty += Cell(static_cast<long>(i), 3) == wxS("fichier vide");
    }
    EXPECT_EQ(reported, listed);
    EXPECT_EQ(17u, listed.size());
    EXPECT_EQ(2, notRecognised);  // the text file and notes été.ogg
    EXPECT_EQ(1, empty);

    const std::string out = TestFiles::TempDir();
    SaveAll(out + "/tout.txt", 0);
    EXPECT_EQ(text, TestFiles::ReadFile(out + "/tout.txt"));
    SaveAll(out + "/tout.txt", 1);
    EXPECT_EQ(TestFiles::RunProgram({"-r", "-x", dir}).out, TestFiles::ReadFile(out + "/tout.xml"));
    SaveAll(out + "/tout.xml", 2);
    EXPECT_EQ(TestFiles::RunProgram({"-r", "-j", dir}).out, TestFiles::ReadFile(out + "/tout.json"));

    for (const char* name : {"/tout.txt", "/tout.xml", "/tout.json"})
        unlink((out + name).c_str());
    rmdir(out.c_str());
    ASSERT_EQ(0, std::system(("rm -rf '" + dir.substr(0, dir.rfind('/')) + "'").c_str()));
}

// "Tout afficher" (Ctrl+T, pressed for real) shows the selected file's whole
// text report, every track of it, in a text that can be selected and
// copied; Ctrl+C in the list copies the same report.
TEST_F(FileListWindow, TheTextViewAndCtrlCGiveTheWholeReport)
{
    const std::string path = TestFiles::Data("ogg/ogm-video-mp3-ac3-text.ogm");
    Drop({TestFiles::Data("avi/xvid-mp3.avi"), path});
    frame->Select(1);
    const std::string report = PlainLines(WithoutSeparator(TestFiles::RunProgram({"-t", path}).out));
    ASSERT_NE(std::string::npos, report.find("- Piste 2 : "));

    wxUIActionSimulator keys;
    FocusList();
    keys.Char('t', wxMOD_CONTROL);
    wxTextCtrl* view = nullptr;
    Pump(3000, [&] { return (view = dynamic_cast<wxTextCtrl*>(wxWindow::FindWindowByName(wxS("reportText")))); });
    ASSERT_NE(nullptr, view);
    EXPECT_EQ(report, view->GetValue().utf8_string());
    EXPECT_FALSE(view->IsEditable());
    view->SelectAll();
    view->Copy();
    Pump(100);
    EXPECT_EQ(report, Clipboard());

    // The view follows the selection.
    frame->Select(0);
    EXPECT_NE(std::string::npos, view->GetValue().utf8_string().find("xvid-mp3.avi"));
    wxWindow* box = view->GetParent();
    box->Close();
    Pump(50);

    wxTheClipboard->Clear();
    frame->Select(1);
    FocusList();
    keys.Char('c', wxMOD_CONTROL);
    Pump(2000, [&] { return Clipboard() == report; });
    EXPECT_EQ(report, Clipboard());
}

// The title, artist and album, and each track's language, as the record
// gives them.
TEST_F(FileListWindow, TagsAndTrackLanguagesAreShown)
{
    std::unique_ptr<CMediaInfo> info(new CMediaInfo);
    info->SetType("Matroska Audio");
    info->FileTags().Add(TagKey::Title, u8"Été indien");
    info->FileTags().Add(TagKey::Artist, "Anna");
    info->FileTags().Add(TagKey::Album, "Chansons");
    AudioTrack track = AudioTrack::Zeroed();
    track.SetCodec("Opus");
    track.channels = 2;
    track.sampleRate = 48000;
    info->AppendAudioTrack(track);
    info->AudioDetails(0)->language = "fre";
    track.SetCodec("AAC");
    track.channels = 6;
    info->AppendAudioTrack(track);
    frame->AddRecord(wxFileName(wxS("/musique/été.mka")), std::move(info));

    EXPECT_EQ(wxS("Vimetra : été.mka"), frame->GetTitle());
    EXPECT_EQ(wxS("Été indien"), Text(wxS("Titre :")));
    EXPECT_EQ(wxS("Anna"), Text(wxS("Artiste :")));
    EXPECT_EQ(wxS("Chansons"), Text(wxS("Album :")));
    ASSERT_EQ(2u, Tracks()->GetCount());
    EXPECT_EQ(wxS("1 : Opus, fre, 2 canaux"), Tracks()->GetString(0));
    EXPECT_EQ(wxS("2 : AAC, 6 canaux"), Tracks()->GetString(1));

    // A file without tags shows none.
    Drop({TestFiles::Data("avi/xvid-mp3.avi")});
    EXPECT_EQ(wxString(), Text(wxS("Titre :")));
    EXPECT_EQ(wxString(), Text(wxS("Album :")));
}

// The menu bar holds every command with its shortcut on show; Ctrl+Q,
// pressed for real, closes the window.
TEST_F(FileListWindow, TheMenuBarShowsTheShortcutsAndCtrlQQuits)
{
    wxMenuBar* bar = frame->GetMenuBar();
    ASSERT_NE(nullptr, bar);
    ASSERT_EQ(3u, bar->GetMenuCount());
    EXPECT_EQ(wxS("Fichier"), bar->GetMenuLabelText(0));
    EXPECT_EQ(wxS("Affichage"), bar->GetMenuLabelText(1));
    EXPECT_EQ(wxS("Aide"), bar->GetMenuLabelText(2));
    const struct
    {
        int id;
        const char* shortcut;
    } items[] = {{ID_OPEN, "Ctrl+O"},     {ID_CLOSE, "Ctrl+W"},   {ID_SAVE, "Ctrl+S"},
                 {ID_SAVE_ALL, "Ctrl+Shift+S"}, {ID_CANCEL_ANALYSIS, "Esc"}, {ID_QUIT, "Ctrl+Q"},
                 {ID_SHOW_ALL, "Ctrl+T"}, {ID_COPY_REPORT, "Ctrl+C"}, {ID_ABOUT, "F1"}};
    for (const auto& item : items)
    {
        wxMenuItem* entry = bar->FindItem(item.id);
        ASSERT_NE(nullptr, entry) << item.id;
        EXPECT_EQ(wxString::FromAscii(item.shortcut), entry->GetItemLabel().AfterLast('\t')) << item.id;
    }
    // Nothing to save, close or show with an empty list.
    EXPECT_FALSE(bar->IsEnabled(ID_SAVE));
    EXPECT_FALSE(bar->IsEnabled(ID_SAVE_ALL));
    EXPECT_FALSE(bar->IsEnabled(ID_CLOSE));

    wxWeakRef<MyFrame> watched(frame);
    wxUIActionSimulator keys;
    FocusList();
    keys.Char('q', wxMOD_CONTROL);
    Pump(3000, [&] {
        wxTheApp->ProcessIdle();
        return watched == nullptr;
    });
    EXPECT_EQ(nullptr, watched.get());
    frame = nullptr;
}
