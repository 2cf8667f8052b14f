/*
 * Fills a folder with test media under everyday names, drops it on the window and saves pictures
 * of the result through shell commands. Both tests start with ShowAFolder, because Capture copies
 * what is on the screen at that moment, so the window must already be filled, raised and painted.
 * The folder is deleted before it is built and again in TearDown.
 */
#include <cstdlib>
#include <string>

#include <wx/app.h>
#include <wx/filedlg.h>
#include <wx/modalhook.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/toplevel.h>
#include <wx/utils.h>

#include "tests/gui/WindowFixture.h"
#include "gui/MyFrame.h"
#include "tests/TestFiles.h"

// Not checks: pictures of the window, with ImageMagick's import. Run them on
// purpose:
//   xvfb-run -a -s "-screen 0 1280x1024x24" build/tests/vimetra_gui_tests
//       --gtest_also_run_disabled_tests --gtest_filter='*Screenshot*'
// The first makes docs/window.png; the others write the text view and the
// save dialog to VIMETRA_SHOTS (a folder, /tmp by default).
class Screenshot : public WindowFixture
{
protected:
    void TearDown() override
    {
        WindowFixture::TearDown();
        std::system("rm -rf /tmp/vimetra-capture");
    }

    // A folder where a user keeps films and music, not a path of the build
    // machine, with the OGM film selected.
    void ShowAFolder()
    {
        const std::string folder = "/tmp/vimetra-capture/Films/Vacances 2024";
        // The path holds a space, hence the single quotes. Files left by an interrupted run would
        // appear in the list, so the tree is removed first.
        ASSERT_EQ(0, std::system(("rm -rf /tmp/vimetra-capture; mkdir -p '" + folder + "'").c_str()));
        const char* const files[][2] = {{"ogg/ogm-video-mp3-ac3-text.ogm", "plage.ogm"},
                                        {"matroska/h264-2audio-srt.mkv", "coucher de soleil.mkv"},
                                        {"iso/h264-aac.mp4", "port.mp4"},
                                        {"ogg/oggenc-stereo-44100.ogg", "concert.ogg"},
                                        {"asf/wmv2-wmav2.wmv", "marché.wmv"},
                                        {"avi/xvid-mp3-cut-4096.avi", "copie coupée.avi"},
                                        {"flac/s16-stereo-44100.flac", "vagues.flac"}};
        for (const auto& file : files)
            TestFiles::WriteFile(folder + "/" + file[1], TestFiles::ReadFile(TestFiles::Data(file[0])));
        TestFiles::WriteFile(folder + "/liste des courses.txt", "pain, fromage\n");
        Drop({folder});
        // The row is found by name, since its index depends on how the list orders the files; the
        // title then shows that the selection took effect.
        for (size_t i = 0; i < frame->FileCount(); ++i)
            if (frame->Entry(i).NameText() == wxS("plage.ogm"))
                frame->Select(static_cast<long>(i));
        ASSERT_EQ(wxS("Vimetra : plage.ogm"), frame->GetTitle());
        frame->Raise();
        frame->Refresh();
        Pump(1500);
    }

    static void Capture(const wxRect& r, const std::string& out)
    {
        // A window of 800x600 at (10, 20) gives "-crop 800x600+10+20". Cropping the root window
        // lets screen coordinates be used as they are, and +repage drops the offset from the saved
        // picture.
        const std::string command = "import -window root -crop " + std::to_string(r.width) + "x" +
                                    std::to_string(r.height) + "+" + std::to_string(r.x) + "+" +
                                    std::to_string(r.y) + " +repage '" + out + "'";
        ASSERT_EQ(0, std::system(command.c_str())) << command;
    }

    static std::string Shots()
    {
        const char* dir = std::getenv("VIMETRA_SHOTS");
        return dir != nullptr ? dir : "/tmp";
    }
};

TEST_F(Screenshot, DISABLED_TheListOfAFolder)
{
    ShowAFolder();
    Capture(frame->GetScreenRect(), TestFiles::Data("../../docs/window.png"));
}

TEST_F(Screenshot, DISABLED_TheTextViewAndASave)
{
    ShowAFolder();
    Command(ID_SHOW_ALL);
    Pump(1500);
    wxWindow* text = wxWindow::FindWindowByName(wxS("reportText"));
    ASSERT_NE(nullptr, text);
    Capture(wxGetTopLevelParent(text)->GetScreenRect(), Shots() + "/vimetra-text-view.png");
    // Closed before the save, or it could be in the full-screen picture taken below.
    wxGetTopLevelParent(text)->Close();
    Pump(200);

    // The real save dialog, on screen: captured, then cancelled.
    class Photographer : public wxModalDialogHook
    {
    public:
        explicit Photographer(std::string out) : m_out(std::move(out)) {}
        bool captured = false;

    protected:
        int Enter(wxDialog* dialog) override
        {
            // Enter runs before the dialog is shown, so the picture is left to a timer that fires
            // in the dialog's own event loop, 2.5 seconds later. EndModal then ends that loop, and
            // the command that opened the dialog can finish.
            m_timer.Bind(wxEVT_TIMER, [this, dialog](wxTimerEvent&) {
                Capture(wxRect(0, 0, 1280, 1024), m_out);
                captured = true;
                dialog->EndModal(wxID_CANCEL);
            });
            m_timer.StartOnce(2500);
            return wxID_NONE;  // shown for real
        }
        void Exit(wxDialog*) override {}

    private:
        std::string m_out;
        wxTimer m_timer;
    };
    // Hooks are asked in turn until one returns something other than wxID_NONE, so unexpected is
    // taken off while the dialog is really shown, and put back before the check.
    unexpected.Unregister();
    Photographer photographer(Shots() + "/vimetra-save.png");
    photographer.Register();
    Command(ID_SAVE);
    photographer.Unregister();
    unexpected.Register();
    const bool captured = photographer.captured;
    EXPECT_TRUE(captured);
}
