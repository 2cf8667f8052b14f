#include <gtest/gtest.h>
// Xlib after gtest: its macros (None, Status) would clash with gtest's names.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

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
}

// The program itself, started without arguments, puts its window on the
// display: the application object must be part of the program.
TEST(ProgramWindow, StartedWithoutArgumentsTheProgramShowsItsWindow)
{
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(nullptr, display);
    const pid_t pid = fork();
    if (pid == 0)
    {
        execl(VIMETRA_PROGRAM, VIMETRA_PROGRAM, static_cast<char*>(nullptr));
        _exit(127);
    }
    ASSERT_GT(pid, 0);

    std::string title;
    bool shown = false;
    int status = 0;
    bool ended = false;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!shown && !ended && std::chrono::steady_clock::now() < end)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        shown = FindWindowOf(display, pid, title);
        ended = waitpid(pid, &status, WNOHANG) == pid;
    }
    if (!ended)
    {
        kill(pid, SIGTERM);
        waitpid(pid, &status, 0);
    }
    XCloseDisplay(display);
    EXPECT_TRUE(shown) << "no window; the program " << (ended ? "ended" : "ran on") << " without one";
    EXPECT_EQ("Vimetra", title);
}
