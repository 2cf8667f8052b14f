// Faults that users met in the window, each driven with real keys and
// clicks where the fault needed them.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/clipbrd.h>
#include <wx/combobox.h>
#include <wx/dataobj.h>
#include <wx/dialog.h>
#include <wx/filedlg.h>
#include <wx/msgdlg.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/toolbar.h>
#include <wx/uiaction.h>

#include "formats/FormatRegistry.h"
#include "gui/InfoField.h"
#include "gui/MyFrame.h"
#include "tests/TestFiles.h"
#include "tests/gui/WindowFixture.h"

class WindowFaults : public WindowFixture
{
protected:
    void SetUp() override
    {
        WindowFixture::SetUp();
        dir = TestFiles::TempDir();
    }
    void TearDown() override
    {
        WindowFixture::TearDown();
        ASSERT_EQ(0, std::system(("rm -rf '" + dir + "'").c_str()));
    }

    wxString Whole(const wxString& label) const
    {
        InfoField* field = dynamic_cast<InfoField*>(Field(label));
        return field != nullptr ? field->GetFullText() : wxString(wxS("<no field>"));
    }

    void FocusAndWait(wxWindow* target)
    {
        frame->Raise();
        Pump(500, [&] { return frame->IsActive(); });
        target->SetFocus();
        Pump(1000, [&] { return wxWindow::FindFocus() == target; });
        ASSERT_EQ(target, wxWindow::FindFocus());
    }

    // Presses the key for real and answers the file dialog that it should
    // open with Cancel; whether the dialog came.
    bool KeyOpensAFileDialog(wxUIActionSimulator& input, int key, int modifiers)
    {
        bool shown = false;
        wxTEST_DIALOG(
            {
                input.Char(key, modifiers);
                Pump(3000, [&] { return shown; });
            },
            Answer<wxFileDialog>([&](wxFileDialog*) {
                shown = true;
                return wxID_CANCEL;
            }));
        return shown;
    }

    std::string dir;
};

// 1. A track picked with the mouse, then another file opened: the
// shortcuts still work at once, and also while the about box has the focus.
TEST_F(WindowFaults, ShortcutsWorkAfterATrackIsPickedWithTheMouseAndAnotherFileOpened)
{
    PickTheSecondTrackWithTheMouse(500);
    if (HasFatalFailure())
        return;
    wxUIActionSimulator input;

    Drop({TestFiles::Data("avi/xvid-mp3.avi")});
    ASSERT_EQ(wxS("Vimetra : xvid-mp3.avi"), frame->GetTitle());
    EXPECT_TRUE(KeyOpensAFileDialog(input, 's', wxMOD_CONTROL)) << "Ctrl+S";
    EXPECT_TRUE(KeyOpensAFileDialog(input, 'o', wxMOD_CONTROL)) << "Ctrl+O";
    input.Char(WXK_F1);
    Pump(3000, [] { return AboutWindow() != nullptr; });
    ASSERT_NE(nullptr, AboutWindow()) << "F1";

    // The about box has the focus: the window's shortcuts still work.
    wxDialog* about = AboutWindow();
    about->Raise();
    Pump(1000, [&] { return about->IsActive(); });
    ASSERT_TRUE(about->IsActive());
    EXPECT_TRUE(KeyOpensAFileDialog(input, 'o', wxMOD_CONTROL)) << "Ctrl+O in the about box";
    EXPECT_TRUE(CloseAboutWindow());
    frame->Raise();
    Pump(1000, [&] { return frame->IsActive(); });
    input.Char('w', wxMOD_CONTROL);
    Pump(2000, [&] { return frame->GetTitle() != wxS("Vimetra : xvid-mp3.avi"); });
    EXPECT_NE(wxS("Vimetra : xvid-mp3.avi"), frame->GetTitle()) << "Ctrl+W";
}

// 2. The XML filter chosen over the proposed "film.txt" writes film.xml.
TEST_F(WindowFaults, TheSavedNameTakesTheExtensionOfTheFilterChosen)
{
    Drop({TestFiles::CopyFixture("avi/xvid-mp3.avi", dir, "film.avi")});
    const std::string xml = TestFiles::RunProgram({"-x", dir + "/film.avi"}).out;
    wxTEST_DIALOG(Command(ID_SAVE), Answer<wxFileDialog>([&](wxFileDialog* dialog) {
                      EXPECT_EQ(wxS("film.txt"), dialog->GetFilename());
                      Choose(dialog, dir + "/film.txt");
                      dialog->SetFilterIndex(1);
                      return wxID_OK;
                  }));
    EXPECT_EQ(xml, TestFiles::ReadFile(dir + "/film.xml"));
    EXPECT_NE(0, access((dir + "/film.txt").c_str(), F_OK)) << "XML written into a .txt file";
}

// 3. Ctrl+A, Ctrl+C in a shortened field copies the whole path.
TEST_F(WindowFaults, CopyingAShortenedFieldCopiesItsWholeText)
{
    std::string deep = dir;
    for (const char* folder : {"/Films de famille", "/Vacances 2024", "/Bretagne et Normandie", "/Jour 3"})
    {
        deep += folder;
        ASSERT_EQ(0, mkdir(deep.c_str(), 0700));
    }
    const std::string far = TestFiles::CopyFixture("avi/xvid-mp3.avi", deep, "plage.avi");
    Drop({far});
    wxTextCtrl* field = Field(wxS("Fichier :"));
    ASSERT_TRUE(field->GetValue().Contains(wxS("\u2026"))) << "the path should not fit";
    if (wxTheClipboard->Open())
    {
        wxTheClipboard->Clear();
        wxTheClipboard->Close();
    }
    FocusAndWait(field);
    wxUIActionSimulator keys;
    keys.Char('a', wxMOD_CONTROL);
    Pump(200);
    keys.Char('c', wxMOD_CONTROL);
    wxString copied;
    Pump(2000, [&] {
        if (!wxTheClipboard->Open())
            return false;
        wxTextDataObject data;
        if (wxTheClipboard->GetData(data))
            copied = data.GetText();
        wxTheClipboard->Close();
        return !copied.empty();
    });
    EXPECT_EQ(Path(far), copied);
}

// 5. The save dialog starts in the folder of the file, however it was opened.
TEST_F(WindowFaults, TheSaveDialogStartsBesideTheFile)
{
    const std::string media = TestFiles::CopyFixture("avi/rawvideo.avi", dir, "clip.avi");
    Drop({media});
    wxString folder;
    wxTEST_DIALOG(Command(ID_SAVE), Answer<wxFileDialog>([&](wxFileDialog* dialog) {
                      folder = dialog->GetDirectory();
                      return wxID_CANCEL;
                  }));
    EXPECT_EQ(Path(dir), folder);
}

// 6. A name that is not UTF-8 is proposed in a form that GTK takes: saved
// without retyping, the report is written beside the file.
TEST_F(WindowFaults, ANameThatIsNotUtf8IsProposedInAFormGtkTakes)
{
    Drop({TestFiles::CopyFixture("avi/xvid-mp3.avi", dir, "caf\xe9.avi")});
    wxString proposed;
    wxString path;
    wxTEST_DIALOG(Command(ID_SAVE), Answer<wxFileDialog>([&](wxFileDialog* dialog) {
                      Pump(2000, [&] { return !dialog->GetPath().empty(); });
                      proposed = dialog->GetFilename();
                      path = dialog->GetPath();
                      return wxID_OK;
                  }));
    EXPECT_EQ(wxS("caf\uFFFD.txt"), proposed);
    EXPECT_EQ(Path(dir) + wxS("/caf\uFFFD.txt"), path);
    EXPECT_NE(std::string::npos,
              TestFiles::ReadFile(dir + "/caf\xEF\xBF\xBD.txt").find("Fichier : " + dir + "/caf\xe9.avi\r\n"));
}

// 8. The about box names every family of files that Vimetra reads.
TEST_F(WindowFaults, TheAboutBoxNamesEveryFamilyRead)
{
    Command(ID_ABOUT);
    Pump(3000, [] { return AboutWindow() != nullptr; });
    wxDialog* about = AboutWindow();
    ASSERT_NE(nullptr, about);
    wxString label;
    for (wxWindow* child : about->GetChildren())
        if (wxStaticText* text = dynamic_cast<wxStaticText*>(child))
            label += text->GetLabel();
    for (const FormatRow& row : FormatRegistry::Rows())
        EXPECT_TRUE(label.Contains(wxString::FromUTF8(row.name))) << row.name;
    EXPECT_FALSE(label.Contains(wxS("*.avi, Ogg et MPEG Audio")));
    EXPECT_TRUE(CloseAboutWindow());
}

// 9. Files that are not media, or empty, are named with what is wrong with
// them, without a box to answer for each.
TEST_F(WindowFaults, FilesThatAreNotMediaOrEmptyAreNamedWithWhatIsWrong)
{
    const std::string notes = dir + "/notes.avi";
    TestFiles::WriteFile(notes, "Ceci n'est pas un film.\n");
    const std::string empty = dir + "/vide.mp3";
    TestFiles::WriteFile(empty, "");
    const struct
    {
        std::string path;
        const char* name;
        const char* type;
        const char* why;
    } cases[] = {{notes, "notes.avi", "non reconnu", "format de fichier non reconnu"},
                 {empty, "vide.mp3", "fichier vide", "fichier vide"}};
    for (const auto& c : cases)
    {
        Drop({c.path});
        EXPECT_EQ(wxS("Vimetra : ") + wxString::FromUTF8(c.name), frame->GetTitle());
        EXPECT_EQ(Path(c.path), Whole(wxS("Fichier :")));
        EXPECT_EQ(wxString::FromUTF8(c.type), Whole(wxS("Type :")));
        EXPECT_EQ(wxString::FromUTF8(c.why), Whole(wxS("Intégrité :")));
        EXPECT_EQ(wxString(), Text(wxS("Codec vidéo :")));
        EXPECT_FALSE(Tools()->GetToolEnabled(ID_SAVE)) << "no report to save";
    }
}
