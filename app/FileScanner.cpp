#include "app/FileScanner.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <utility>

#include <wx/filename.h>

#include "app/FolderWalker.h"
#include "formats/CAnalyser.h"
#include "formats/io/FileSource.h"
#include "formats/io/HttpClient.h"
#include "formats/io/HttpSource.h"
#include "model/CMediaInfo.h"
#include "report/ReportWriter.h"
#include "report/TextEncoding.h"

namespace
{
// Each input waiting in the window may hold a descriptor of its folder and
// each analysis one of its file, beside the walk's quarter of the open-file
// limit: the window takes at most another quarter.
size_t WindowBound()
{
    size_t bound = 4 * FileScanner::kMaxJobs;
    rlimit limit;
    if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
        bound = std::min(bound, static_cast<size_t>(limit.rlim_cur / 4));
    return std::max<size_t>(bound, 2);
}

// VIMETRA_HTTP_STALL: the seconds a request may receive nothing (1 to 3600),
// 20 when unset or out of range.
HttpClient::Limits HttpLimits()
{
    HttpClient::Limits limits;
    if (const char* value = std::getenv("VIMETRA_HTTP_STALL"))
    {
        char* end = nullptr;
        const long seconds = std::strtol(value, &end, 10);
        if (end != value && *end == '\0' && seconds >= 1 && seconds <= 3600)
            limits.stallSeconds = seconds;
    }
    return limits;
}

std::unique_ptr<ByteSource> Identified(std::unique_ptr<FileSource> file, FileIdentity& identity)
{
    if (file)
    {
        identity.known = true;
        identity.device = file->Device();
        identity.inode = file->Inode();
    }
    return file;
}
}

// A folder of the walk, held by the inputs found in it until they are
// opened: the walk gives its own descriptors back as it goes.
class FileScanner::Folder
{
public:
    Folder(int descriptor, std::string where) : fd(descriptor), path(std::move(where)) {}
    ~Folder() { ::close(fd); }
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;

    const int fd;
    const std::string path;  // of the folder, its last '/' included
};

size_t FileScanner::IdentityHash::operator()(const std::pair<dev_t, ino_t>& id) const
{
    return std::hash<unsigned long long>()(static_cast<unsigned long long>(id.second) * 0x9E3779B97F4A7C15ULL ^
                                           static_cast<unsigned long long>(id.first));
}

FileScanner::FileScanner(const ReportWriter& writer, Output output, bool tags, Problem problem)
    : writer(writer), output(std::move(output)), tags(tags), problem(std::move(problem)), window(WindowBound())
{
}

FileScanner::~FileScanner()
{
    {
        const std::lock_guard<std::mutex> hold(lock);
        stopping = true;
    }
    work.notify_all();
    for (std::thread& thread : threads)
        thread.join();
}

void FileScanner::Run(const std::function<void()>& produce)
{
    produce();
    // The last inputs are written by the threads that analyse them.
    std::unique_lock<std::mutex> hold(lock);
    ++waitingForSpace;
    space.wait(hold, [this] { return items.empty() && !writingReady; });
    --waitingForSpace;
}

void FileScanner::Scan(const std::string& absolute, bool recursive, unsigned jobs)
{
    const uint64_t walk = ++walks;
    folder.reset();
    FolderWalker walker([this, jobs, walk](int fd, const std::string& name, const std::string& path) {
        // The files of one folder share one copy of its descriptor. (A file
        // named on the command line may be reported under a path that ends
        // in '/': it gets a folder of its own.)
        const bool ends = path.size() > name.size() && path.compare(path.size() - name.size(), name.size(), name) == 0;
        const std::string where = ends ? path.substr(0, path.size() - name.size()) : std::string();
        if (!folder || !ends || folder->path != where)
        {
            folder.reset();
            const int copy = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
            if (copy < 0)
            {
                // No descriptor to spare: opened here and now.
                const auto file = std::make_shared<std::unique_ptr<FileSource>>(FileSource::OpenAt(fd, name));
                Push(ScanInput{path, [file](FileIdentity& identity) -> std::unique_ptr<ByteSource> {
                                   return Identified(std::move(*file), identity);
                               }},
                     jobs, walk);
                return;
            }
            folder = std::make_shared<Folder>(copy, where);
        }
        const std::shared_ptr<Folder> in = folder;
        Push(ScanInput{path,
                       [in, name](FileIdentity& identity) -> std::unique_ptr<ByteSource> {
                           return Identified(FileSource::OpenAt(in->fd, name), identity);
                       }},
             jobs, walk);
    });
    walker.Run(absolute, recursive);
    folder.reset();
}

void FileScanner::Add(ScanInput input, unsigned jobs)
{
    Push(std::move(input), jobs, 0);
}

void FileScanner::AddUrl(const std::string& url, unsigned jobs)
{
    Push(ScanInput{url, nullptr}, jobs, 0, true);
}

void FileScanner::Push(ScanInput input, unsigned jobs, uint64_t walk, bool url)
{
    jobs = std::max(1u, std::min(jobs, kMaxJobs));
    Item item;
    item.input = std::move(input);
    item.url = url;
    item.jobs = jobs;
    item.walk = walk;
    std::unique_lock<std::mutex> hold(lock);
    if (jobs == 1)
    {
        // One file at a time: this one once every one before it is written,
        // here, as a serial walk does it.
        ++waitingForSpace;
        space.wait(hold, [this] { return items.empty() && !writingReady; });
        --waitingForSpace;
        hold.unlock();
        Analyse(item);
        Write(item);
        return;
    }
    // Four inputs a thread: enough for the slow ones at the front not to
    // leave the others idle, few enough to keep memory flat.
    const size_t room = std::min(window, static_cast<size_t>(jobs) * 4);
    if (items.size() >= room)
    {
        ++waitingForSpace;
        space.wait(hold, [&] { return items.size() < room; });
        --waitingForSpace;
    }
    items.push_back(std::move(item));
    const size_t wanted = std::min(static_cast<size_t>(jobs), window);
    while (threads.size() < wanted)
        threads.emplace_back(&FileScanner::Work, this);
    // Wakes are system calls: only for a thread that waits.
    if (idle > 0)
        work.notify_one();
}

void FileScanner::Work()
{
    std::unique_lock<std::mutex> hold(lock);
    for (;;)
    {
        // Inputs start in the order they came, each when fewer analyses
        // than its jobs are running.
        const auto startable = [this] { return stopping || (started < items.size() && active < items[started].jobs); };
        if (!startable())
        {
            ++idle;
            work.wait(hold, startable);
            --idle;
        }
        if (stopping)
            return;
        // A deque keeps its elements in place while others come and go at
        // its ends; these leave only once they are done. Where many wait,
        // a thread takes a few at once (the lock is then taken once for
        // them): they are as many requests in flight as one at a time.
        const size_t waiting = items.size() - started;
        const size_t take = std::max<size_t>(1, std::min<size_t>(kMostTaken, waiting / threads.size()));
        Item* taken[kMostTaken];
        for (size_t i = 0; i < take; ++i)
            taken[i] = &items[started++];
        ++active;
        hold.unlock();
        for (size_t i = 0; i < take; ++i)
            Analyse(*taken[i]);
        hold.lock();
        for (size_t i = 0; i < take; ++i)
            taken[i]->done = true;
        // The next input waits for a thread of fewer jobs to end.
        if (idle > 0 && started < items.size() && active == items[started].jobs)
            work.notify_one();
        --active;
        // The thread that finishes the input at the front writes it, and
        // every finished one behind it, while the others go on analysing.
        if (!writingReady && items.front().done)
            WriteReady(hold);
    }
}

HttpClient& FileScanner::Http()
{
    const std::lock_guard<std::mutex> hold(httpLock);
    if (!http)
        http.reset(new HttpClient(HttpLimits()));
    return *http;
}

void FileScanner::AnalyseUrl(Item& item)
{
    CAnalyser analyser;
    HttpSource source(Http(), item.input.name);
    const bool recognised = !source.Failed() && analyser.AnalyseSource(source);
    const std::unique_ptr<CMediaInfo> info(analyser.GetInfo());
    // A request that failed halfway leaves a record of what was read: it is
    // not the file's, so it is not reported.
    if (source.Failed())
    {
        item.problem = source.Problem();
        return;
    }
    item.recognised = recognised;
    if (recognised)
        item.record = writer.record(ReportName(item.input.name, source.Size()), *info, tags);
}

void FileScanner::Analyse(Item& item)
{
    if (item.url)
    {
        AnalyseUrl(item);
        return;
    }
    CAnalyser analyser;
    bool recognised;
    {
        // One descriptor per file, held only while the file is read; the
        // folder is given back as soon as the file is open.
        const std::unique_ptr<ByteSource> source = item.input.open(item.identity);
        item.input.open = nullptr;
        recognised = source != nullptr && analyser.AnalyseSource(*source);
    }
    const std::unique_ptr<CMediaInfo> info(analyser.GetInfo());
    item.recognised = recognised;
    if (recognised)
        item.record = writer.record(wxFileName(TextEncoding::FileNameFromBytes(item.input.name.c_str())), *info, tags);
}

void FileScanner::WriteReady(std::unique_lock<std::mutex>& hold)
{
    writingReady = true;
    std::vector<Item> ready;
    while (!items.empty() && items.front().done)
    {
        // Every finished input at the front, out of the window at once.
        while (!items.empty() && items.front().done)
        {
            ready.push_back(std::move(items.front()));
            items.pop_front();
            --started;
        }
        if (waitingForSpace > 0)
            space.notify_one();
        hold.unlock();
        for (const Item& item : ready)
            Write(item);
        ready.clear();
        hold.lock();
    }
    writingReady = false;
    if (waitingForSpace > 0)
        space.notify_one();
}

void FileScanner::Write(const Item& item)
{
    if (item.walk != 0 && item.identity.known)
    {
        // Each real file of a walk once, under the first path that reached
        // it: the first in the order of the walk.
        if (item.walk != seenWalk)
        {
            seen.clear();
            seenWalk = item.walk;
        }
        if (!seen.insert(std::make_pair(item.identity.device, item.identity.inode)).second)
            return;
    }
    if (!item.problem.empty() && problem && !interrupting.load())
    {
        problem(item.input.name, item.problem);
        return;
    }
    if (!item.recognised)
        return;
    // Checked before the lock too: a thread that writes one report after
    // another would take the lock again before the interrupt gets it.
    if (interrupting.load())
        return;
    const std::string bytes = (reported ? writer.lead : writer.first) + item.record + writer.separator;
    const std::lock_guard<std::mutex> out(writing);
    if (!interrupted)
    {
        output(bytes);
        reported = true;
    }
}

void FileScanner::Interrupt()
{
    interrupting = true;
    const std::lock_guard<std::mutex> out(writing);
    interrupted = true;
}
