#include <cstdlib>
#include <string>

#include <wx/app.h>
#include <wx/utils.h>

#include "tests/gui/WindowFixture.h"
#include "gui/MyFrame.h"
#include "tests/TestFiles.h"

// Not a check: makes docs/window.png, the picture of the window showing a
// real OGM file, with ImageMagick's import. Run it on purpose:
//   xvfb-run -a -s "-screen 0 1280x1024x24" build/tests/vimetra_gui_tests
//       --gtest_also_run_disabled_tests --gtest_filter='*Screenshot*'
TEST_F(WindowFixture, DISABLED_ScreenshotOfAnOgmFile)
{
    // A file where a user keeps films, not a path of the build machine.
    const std::string folder = "/tmp/vimetra-capture/Films/Vacances 2024";
    ASSERT_EQ(0, std::system(("mkdir -p '" + folder + "'").c_str()));
    const std::string film = folder + "/plage.ogm";
    TestFiles::WriteFile(film, TestFiles::ReadFile(TestFiles::Data("ogg/ogm-video-mp3-ac3-text.ogm")));
    Drop({film});
    std::system("rm -rf /tmp/vimetra-capture");
    ASSERT_EQ(wxS("Vimetra : plage.ogm"), frame->GetTitle());
    frame->Raise();
    frame->Refresh();
    Pump(1500);
    const wxRect r = frame->GetScreenRect();
    const std::string out = TestFiles::Data("../../docs/window.png");
    const std::string command = "import -window root -crop " + std::to_string(r.width) + "x" +
                                std::to_string(r.height) + "+" + std::to_string(r.x) + "+" + std::to_string(r.y) +
                                " +repage '" + out + "'";
    ASSERT_EQ(0, std::system(command.c_str())) << command;
}
