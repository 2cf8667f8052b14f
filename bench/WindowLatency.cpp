// How long the window goes without an event-loop turn while it scans a
// large Ogg file, and a maker of such files.
//
//   window-latency make <fixture.ogm> <output> <megabytes>
//       Writes an Ogg file of at least that size: the fixture's header pages
//       once, then its data pages again and again with the page numbers and
//       granule positions running on and fresh checksums (libogg).
//   window-latency startup <program>
//       Starts the program without arguments and reports the time until its
//       first top-level window is mapped on the display (MapNotify on the
//       root window; there is no window manager under Xvfb).
//   window-latency scan <file>
//       Builds the main window, drops the file on it and reports the scan
//       time and the gaps between the turns of a 1 ms timer on the event
//       thread until the result is back (the scan runs on a worker).
//   window-latency ping <program> [arguments...]
//       Starts any GTK program, waits for its window, then asks it every
//       20 ms for a _NET_WM_PING answer (GDK answers it from its main loop,
//       with or without a window manager) until the program has read
//       nothing for 3 s; reports the start-up time, the reading time and
//       the longest wait for an answer: how long the window was frozen.

#include <X11/Xlib.h>
#include <ogg/ogg.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/timer.h>
#include <wx/init.h>
#include <wx/modalhook.h>
#include <wx/utils.h>

#include "app/FileNameEncoding.h"
#include "app/MyApp.h"
#include "gui/MyFrame.h"

namespace
{
using Clock = std::chrono::steady_clock;

struct Page
{
    std::vector<unsigned char> header;
    std::vector<unsigned char> body;
};

int64_t Granule(const Page& p)
{
    int64_t g = 0;
    for (int i = 7; i >= 0; --i)
        g = (g << 8) | p.header[6 + i];
    return g;
}

void SetGranule(Page& p, int64_t g)
{
    for (int i = 0; i < 8; ++i)
        p.header[6 + i] = static_cast<unsigned char>(static_cast<uint64_t>(g) >> (8 * i));
}

uint32_t Le32(const unsigned char* b)
{
    return b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<uint32_t>(b[3]) << 24);
}

void SetLe32(unsigned char* b, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[i] = static_cast<unsigned char>(v >> (8 * i));
}

void Write(FILE* out, Page& p)
{
    ogg_page page;
    page.header = p.header.data();
    page.header_len = static_cast<long>(p.header.size());
    page.body = p.body.data();
    page.body_len = static_cast<long>(p.body.size());
    ogg_page_checksum_set(&page);
    fwrite(p.header.data(), 1, p.header.size(), out);
    fwrite(p.body.data(), 1, p.body.size(), out);
}

int Make(const char* fixture, const char* output, long megabytes)
{
    FILE* in = std::fopen(fixture, "rb");
    if (in == nullptr)
        return 1;
    ogg_sync_state sync;
    ogg_sync_init(&sync);
    std::vector<Page> pages;
    for (;;)
    {
        char* buffer = ogg_sync_buffer(&sync, 65536);
        const size_t n = std::fread(buffer, 1, 65536, in);
        ogg_sync_wrote(&sync, static_cast<long>(n));
        ogg_page page;
        while (ogg_sync_pageout(&sync, &page) == 1)
            pages.push_back({std::vector<unsigned char>(page.header, page.header + page.header_len),
                             std::vector<unsigned char>(page.body, page.body + page.body_len)});
        if (n == 0)
            break;
    }
    ogg_sync_clear(&sync);
    std::fclose(in);

    // The data pages start after the last page without a granule position:
    // from there on every page ends packets of the running streams.
    size_t first = 0;
    for (size_t i = 0; i < pages.size(); ++i)
        if (Granule(pages[i]) <= 0)
            first = i + 1;
    if (first >= pages.size())
        return 1;
    std::map<uint32_t, int64_t> span;  // per stream: the granule of its last page
    for (size_t i = first; i < pages.size(); ++i)
        span[Le32(&pages[i].header[14])] = std::max(span[Le32(&pages[i].header[14])], Granule(pages[i]));

    FILE* out = std::fopen(output, "wb");
    if (out == nullptr)
        return 1;
    std::map<uint32_t, uint32_t> sequence;
    for (size_t i = 0; i < first; ++i)
    {
        Write(out, pages[i]);
        sequence[Le32(&pages[i].header[14])] = Le32(&pages[i].header[18]) + 1;
    }
    const uint64_t target = static_cast<uint64_t>(megabytes) * 1000000;
    for (int64_t round = 0; static_cast<uint64_t>(std::ftell(out)) < target; ++round)
    {
        for (size_t i = first; i < pages.size(); ++i)
        {
            Page p = pages[i];
            const uint32_t serial = Le32(&p.header[14]);
            p.header[5] &= static_cast<unsigned char>(~0x04);  // no end of stream before the end
            if (Granule(p) > 0)
                SetGranule(p, Granule(p) + round * span[serial]);
            SetLe32(&p.header[18], sequence[serial]++);
            Write(out, p);
        }
    }
    std::fclose(out);
    return 0;
}

// Any box that the window shows (there should be none) is closed at once.
class CloseEveryDialog : public wxModalDialogHook
{
protected:
    int Enter(wxDialog*) override
    {
        std::fprintf(stderr, "a dialog was shown\n");
        return wxID_OK;
    }
    void Exit(wxDialog*) override {}
};

int Startup(const char* program)
{
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return 1;
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    XSync(display, False);
    const Clock::time_point start = Clock::now();
    const pid_t pid = fork();
    if (pid == 0)
    {
        execl(program, program, static_cast<char*>(nullptr));
        _exit(127);
    }
    XEvent event;
    do
        XNextEvent(display, &event);
    while (event.type != MapNotify);
    const Clock::time_point mapped = Clock::now();
    std::printf("%.0f\n", std::chrono::duration<double, std::milli>(mapped - start).count());
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    XCloseDisplay(display);
    return 0;
}

// Bytes that process pid has read from storage so far (/proc/pid/io).
long long ReadBytes(pid_t pid)
{
    const std::string path = "/proc/" + std::to_string(pid) + "/io";
    FILE* in = std::fopen(path.c_str(), "r");
    if (in == nullptr)
        return -1;
    char line[256];
    long long bytes = -1;
    while (std::fgets(line, sizeof line, in) != nullptr)
        if (std::sscanf(line, "rchar: %lld", &bytes) == 1)
            break;
    std::fclose(in);
    return bytes;
}

int Ping(char** command)
{
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return 1;
    const Window root = DefaultRootWindow(display);
    XSelectInput(display, root, SubstructureNotifyMask);
    XSync(display, False);
    const Atom protocols = XInternAtom(display, "WM_PROTOCOLS", False);
    const Atom ping = XInternAtom(display, "_NET_WM_PING", False);
    const Clock::time_point start = Clock::now();
    const pid_t pid = fork();
    if (pid == 0)
    {
        execvp(command[0], command);
        _exit(127);
    }

    // The first top-level window that is mapped is the program's (no window
    // manager, no other client starting). GTK maps a frame once it is drawn.
    Window window = 0;
    XEvent event;
    while (window == 0)
    {
        XNextEvent(display, &event);
        if (event.type == MapNotify && event.xmap.event == root)
            window = event.xmap.window;
    }
    const double shown = std::chrono::duration<double, std::milli>(Clock::now() - start).count();

    // One ping in flight at a time; its answer comes back to the root window.
    double longest = 0;
    std::vector<double> waits;
    long long lastRead = ReadBytes(pid);
    Clock::time_point lastReadChange = Clock::now();
    Clock::time_point readingEnd = Clock::now();
    long serial = 0;
    for (;;)
    {
        XEvent message{};
        message.xclient.type = ClientMessage;
        message.xclient.window = window;
        message.xclient.message_type = protocols;
        message.xclient.format = 32;
        message.xclient.data.l[0] = static_cast<long>(ping);
        message.xclient.data.l[1] = ++serial;  // stands for the time stamp
        message.xclient.data.l[2] = static_cast<long>(window);
        XSendEvent(display, window, False, NoEventMask, &message);
        XFlush(display);
        const Clock::time_point sent = Clock::now();
        bool answered = false;
        while (!answered && Clock::now() - sent < std::chrono::seconds(120))
        {
            while (XPending(display) > 0)
            {
                XNextEvent(display, &event);
                if (event.type == ClientMessage && event.xclient.message_type == protocols &&
                    static_cast<Atom>(event.xclient.data.l[0]) == ping && event.xclient.data.l[1] == serial)
                    answered = true;
            }
            if (!answered)
                usleep(200);
        }
        const double wait = std::chrono::duration<double, std::milli>(Clock::now() - sent).count();
        waits.push_back(wait);
        longest = std::max(longest, wait);
        const long long read = ReadBytes(pid);
        if (read != lastRead)
        {
            lastRead = read;
            lastReadChange = Clock::now();
            readingEnd = lastReadChange;
        }
        if (!answered || read < 0 || Clock::now() - lastReadChange > std::chrono::seconds(3))
            break;
        usleep(20000);
    }
    std::sort(waits.begin(), waits.end());
    const auto over100 = waits.end() - std::upper_bound(waits.begin(), waits.end(), 100.0);
    std::printf("window shown after %.0f ms; read %.1f MB until %.1f s; %zu pings, answer median %.1f ms, "
                "99th percentile %.1f ms, longest %.1f ms, %ld answers slower than 100 ms\n",
                shown, static_cast<double>(lastRead) / 1e6,
                std::chrono::duration<double>(readingEnd - start).count(), waits.size(), waits[waits.size() / 2],
                waits[waits.size() * 99 / 100], longest, static_cast<long>(over100));
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    XCloseDisplay(display);
    return 0;
}

int Scan(int argc, char** argv, const char* file)
{
    FileNameEncoding::Install();
    if (!wxEntryStart(argc, argv))
        return 1;
    CloseEveryDialog hook;
    hook.Register();
    MyFrame* frame = new MyFrame(wxS("Vimetra"), &wxGetApp());
    frame->Show(true);
    for (int i = 0; i < 50; ++i)
    {
        wxTheApp->Yield(true);
        wxMilliSleep(2);
    }

    // The window's own event loop runs while the scan does (on a worker
    // thread); a 1 ms timer on the event thread times its turns until the
    // result is back.
    std::vector<Clock::time_point> turns;
    wxString* files = new wxString[1];
    files[0] = FileNameEncoding::FromBytes(file);
    wxDropFilesEvent drop(wxEVT_DROP_FILES, 1, files);
    drop.SetEventObject(frame);
    wxGUIEventLoop loop;
    wxTimer timer;
    timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        turns.push_back(Clock::now());
        if (!frame->IsAnalysing())
            loop.Exit();
    });
    const Clock::time_point start = Clock::now();
    frame->GetEventHandler()->ProcessEvent(drop);
    timer.Start(1);
    loop.Run();
    timer.Stop();
    const Clock::time_point end = Clock::now();

    std::vector<double> gaps;
    Clock::time_point last = start;
    for (const Clock::time_point& t : turns)
    {
        gaps.push_back(std::chrono::duration<double, std::milli>(t - last).count());
        last = t;
    }
    gaps.push_back(std::chrono::duration<double, std::milli>(end - last).count());
    std::vector<double> sorted = gaps;
    std::sort(sorted.begin(), sorted.end());
    const double total = std::chrono::duration<double, std::milli>(end - start).count();
    std::printf("scan: %.0f ms, %zu timer turns, gap median %.1f ms, 99th percentile %.1f ms, "
                "longest %.1f ms\n",
                total, turns.size(), sorted[sorted.size() / 2], sorted[sorted.size() * 99 / 100], sorted.back());
    std::printf("title after the scan: %s\n", frame->GetTitle().utf8_string().c_str());

    frame->Destroy();
    wxTheApp->ProcessIdle();
    hook.Unregister();
    wxEntryCleanup();
    return 0;
}
}

int main(int argc, char** argv)
{
    if (argc == 5 && std::strcmp(argv[1], "make") == 0)
        return Make(argv[2], argv[3], std::atol(argv[4]));
    if (argc == 3 && std::strcmp(argv[1], "startup") == 0)
        return Startup(argv[2]);
    if (argc >= 3 && std::strcmp(argv[1], "ping") == 0)
        return Ping(argv + 2);
    if (argc == 3 && std::strcmp(argv[1], "scan") == 0)
        return Scan(1, argv, argv[2]);
    std::fprintf(stderr, "usage: %s make <fixture> <output> <megabytes> | startup <program> | scan <file> | ping <program> [arguments...]\n", argv[0]);
    return 2;
}
