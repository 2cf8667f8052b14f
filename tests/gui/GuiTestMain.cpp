#include <cstdio>

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/init.h>

#include "app/FileNameEncoding.h"
#include "app/MyApp.h"

// The window tests run inside one initialised toolkit (a real display, Xvfb
// under make test). The application object is the program's own MyApp; its
// OnInit is not called, each test builds the windows it needs.
int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    FileNameEncoding::Install();
    if (!wxEntryStart(argc, argv))
    {
        std::fprintf(stderr, "the toolkit could not start: no display?\n");
        return 1;
    }
    // As the program's window does: the locale of the environment (a French
    // one under make test), numbers aside.
    MyApp::UseUserLocale();
    const int result = RUN_ALL_TESTS();
    wxEntryCleanup();
    return result;
}
