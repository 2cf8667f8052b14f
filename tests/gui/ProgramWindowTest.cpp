#include <gtest/gtest.h>

#include "tests/TestFiles.h"
// Xlib after gtest: its macros (None, Status) would clash with gtest's names.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace
{
// The _NET_WM_PID of a top-level window, or 0.
long WindowPid(Display* display, Window window)
{
    const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", True);
    if (pidAtom == None)
        return 0;
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    long pid = 0;
    if (XGetWindowProperty(display, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after,
                           &data) == Success &&
        data != nullptr && count == 1 && format == 32)
        pid = *reinterpret_cast<long*>(data);
    if (data != nullptr)
        XFree(data);
    return pid;
}

// The title of the viewable top-level window of process pid, if it has one.
bool FindWindowOf(Display* display, pid_t pid, std::string& title)
{
    Window root, parent, *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count))
        return false;
    bool found = false;
    for (unsigned int i = 0; i < count && !found; ++i)
    {
        XWindowAttributes attributes;
        if (WindowPid(display, children[i]) != pid || !XGetWindowAttributes(display, children[i], &attributes) ||
            attributes.map_state != IsViewable)
            continue;
        char* name = nullptr;
        if (XFetchName(display, children[i], &name) && name != nullptr)
        {
            title = name;
            XFree(name);
            found = true;
        }
    }
    if (children != nullptr)
        XFree(children);
    return found;
}

// Starts the program with these arguments (in folder, if given) and returns
// the title of the window it shows, or why there is none.
std::string TitleOfProgramWindow(const std::vector<std::string>& args, const std::string& folder = "")
{
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return "<no display>";
    const pid_t pid = fork();
    if (pid == 0)
    {
        if (!folder.empty() && chdir(folder.c_str()) != 0)
            _exit(126);
        std::vector<char*> argv = {const_cast<char*>(VIMETRA_PROGRAM)};
        for (const std::string& arg : args)
            argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        execv(VIMETRA_PROGRAM, argv.data());
        _exit(127);
    }
    if (pid < 0)
        return "<no fork>";

    // The title of a window that analyses a file at start changes once the
    // analysis is done: wait for it to settle.
    std::string title;
    std::string seen;
    bool shown = false;
    int status = 0;
    bool ended = false;
    int steady = 0;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (steady < 10 && !ended && std::chrono::steady_clock::now() < end)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        shown = FindWindowOf(display, pid, seen);
        steady = shown && seen == title ? steady + 1 : 0;
        title = seen;
        ended = waitpid(pid, &status, WNOHANG) == pid;
    }
    if (!ended)
    {
        kill(pid, SIGTERM);
        waitpid(pid, &status, 0);
    }
    XCloseDisplay(display);
    if (!shown)
        return ended ? "<ended without a window>" : "<no window>";
    return title;
}
}

// The program itself, started without arguments, puts its window on the
// display: the application object must be part of the program.
TEST(ProgramWindow, StartedWithoutArgumentsTheProgramShowsItsWindow)
{
    EXPECT_EQ("Vimetra", TitleOfProgramWindow({}));
}

// "vimetra --window FILE...", as the desktop entry starts it for files that
// a file manager opens with it: the window lists them and shows the first.
// Without a file it is the empty window.
TEST(ProgramWindow, WithWindowItShowsTheFileGiven)
{
    const std::string fixture = TestFiles::Data("avi/xvid-mp3.avi");
    EXPECT_EQ("Vimetra : xvid-mp3.avi", TitleOfProgramWindow({"--window", fixture}));
    // A name relative to the folder it was started in.
    const std::string folder = fixture.substr(0, fixture.rfind('/'));
    EXPECT_EQ("Vimetra : xvid-mp3.avi", TitleOfProgramWindow({"--window", "../avi/xvid-mp3.avi"}, folder));
    EXPECT_EQ("Vimetra", TitleOfProgramWindow({"--window"}));
    // Several files and folders: all listed, the first on show.
    EXPECT_EQ("Vimetra : xvid-mp3.avi",
              TitleOfProgramWindow({"--window", fixture, TestFiles::Data("mp3"), TestFiles::Data("ogg/ogm-video-vorbis.ogm")}));
}
