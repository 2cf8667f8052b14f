#include "app/MyApp.h"

#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/FileNameEncoding.h"
#include "gui/MyFrame.h"

wxIMPLEMENT_APP_NO_MAIN(MyApp);

wxAppConsole* MyApp::Create()
{
    return new MyApp;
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

    MyFrame* frame = new MyFrame(wxS("Vimetra"), this);
    frame->Centre();
    frame->Show(true);
    return true;
}
