#include "app/MyApp.h"

#include <clocale>
#include <string>
#include <vector>

#include <wx/translation.h>
#include <wx/uilocale.h>

#include "app/CommandLine.h"
#include "app/FileNameEncoding.h"
#include "gui/MyFrame.h"

wxIMPLEMENT_APP_NO_MAIN(MyApp);

namespace
{
wxArrayString& FilesToOpen()
{
    static wxArrayString paths;
    return paths;
}
}

wxAppConsole* MyApp::Create()
{
    return new MyApp;
}

void MyApp::SetFilesToOpen(const wxArrayString& paths)
{
    FilesToOpen() = paths;
}

void MyApp::UseUserLocale()
{
    // GTK leaves the C library's locale alone under the toolkit (which
    // asks it not to set one), so its dialogs spoke English and the saved
    // reports were written in the "C" character set.
    wxUILocale::UseDefault();
    std::setlocale(LC_NUMERIC, "C");
    if (wxTranslations::Get() == nullptr)
    {
        wxTranslations* translations = new wxTranslations;
        wxTranslations::Set(translations);
        translations->SetLanguage(wxLANGUAGE_DEFAULT);
        translations->AddStdCatalog();
    }
}

bool MyApp::OnInit()
{
    if (argc >= 2)
    {
        // main() sends arguments straight to the command line; this path
        // only serves a toolkit that was started with arguments anyway.
        std::vector<std::string> bytes;
        for (int i = 0; i < argc; ++i)
            bytes.push_back(FileNameEncoding::ToBytes(argv[i]));
        std::vector<char*> args;
        for (std::string& arg : bytes)
            args.push_back(&arg[0]);
        RunCommandLine(static_cast<int>(args.size()), args.data());
    }

    UseUserLocale();
    MyFrame* frame = new MyFrame(wxS("Vimetra"), this);
    frame->Centre();
    frame->Show(true);
    // Once the window is on screen, so that it shows before any file is read.
    const wxArrayString paths = FilesToOpen();
    if (!paths.empty())
        frame->CallAfter([frame, paths] { frame->OpenFiles(paths); });
    return true;
}
