#ifndef VIMETRA_APP_FILESCANNER_H
#define VIMETRA_APP_FILESCANNER_H

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_set>
#include <vector>

#include <wx/string.h>

#include "app/ScanInput.h"

class HttpClient;
struct ReportWriter;

// The command line's work on its arguments. Inputs (the files that the
// folder walker hands over, opened relative to their folder, or any other
// ScanInput) are analysed by up to a given number of threads at once, and
// the reports of those recognised are written in the order the inputs were
// handed over, whatever order the analyses end in: each one's lead, record
// and separator in one piece (the first file reported gets the writer's
// first lead). Between the inputs handed over and the reports written
// there are at most a few per thread (the reorder window), so memory does
// not grow with the number of files.
class FileScanner
{
public:
    using Output = std::function<void(const std::string& bytes)>;
    // An input that could not be read, and why (French), in its report's
    // place in the order.
    using Problem = std::function<void(const std::string& input, const wxString& why)>;

    // tags: the writer's records with the tags.
    FileScanner(const ReportWriter& writer, Output output, bool tags = false, Problem problem = nullptr);
    ~FileScanner();
    FileScanner(const FileScanner&) = delete;
    FileScanner& operator=(const FileScanner&) = delete;

    // Runs produce, which hands the inputs over with Scan and Add, then
    // waits until every input handed over is reported or passed over.
    // Inputs of one job are analysed and written on the calling thread, one
    // after another; others by threads of their own while produce goes on
    // walking, each report written by the thread that finishes the input
    // at the front of the window.
    void Run(const std::function<void()>& produce);

    // From produce. absolute: a path from "/". A regular file is an input;
    // a folder, with recursive set, is walked, each real file (device and
    // inode) an input once, under the first path that reached it; anything
    // else is passed over. jobs: how many of these inputs may be analysed
    // at once (at least 1).
    void Scan(const std::string& absolute, bool recursive, unsigned jobs = 1);
    // One input of its own (never merged with another of the same file).
    void Add(ScanInput input, unsigned jobs = 1);
    // An http:// or https:// address (HttpSource::IsUrl), read with range
    // requests through the scanner's one client, whose connections serve
    // every URL, and reported under url as given; never walked. One that
    // cannot be read goes to the problem callback.
    void AddUrl(const std::string& url, unsigned jobs = 1);

    // From any thread (a signal's): waits for the report being written, if
    // any, and lets no other be written, so that the caller can end the
    // document and leave.
    void Interrupt();
    // Whether Interrupt was called: reports may have been left out.
    bool Interrupted() const { return interrupting.load(); }

    // The most threads that analyse at once, whatever jobs asks.
    static constexpr unsigned kMaxJobs = 256;
    // The most inputs a thread takes at once.
    static constexpr size_t kMostTaken = 8;

private:
    struct Item
    {
        ScanInput input;
        unsigned jobs;
        uint64_t walk;  // inputs of one walk share it; 0 for one of its own
        bool started = false;
        bool done = false;
        bool recognised = false;
        FileIdentity identity;
        std::string record;  // without its lead and separator
        bool url = false;    // input.name is an address, input.open unused
        wxString problem;    // why a URL could not be read
    };
    class Folder;

    void Push(ScanInput input, unsigned jobs, uint64_t walk, bool url = false);
    void Work();
    void Analyse(Item& item);
    void AnalyseUrl(Item& item);
    HttpClient& Http();
    // Writes the reports of the finished inputs at the front, in order.
    void WriteReady(std::unique_lock<std::mutex>& hold);
    // The report of one input, if any: by one thread at a time, in order.
    void Write(const Item& item);

    const ReportWriter& writer;
    const Output output;
    const bool tags;
    const Problem problem;
    const size_t window;  // inputs handed over but not yet written, at most

    std::mutex lock;
    std::condition_variable work;   // an input to start, or the end
    std::condition_variable space;  // room in the window, or all written
    std::deque<Item> items;  // handed over, in order, not yet written
    size_t started = 0;      // of items, those that a thread has taken
    unsigned active = 0;
    unsigned idle = 0;             // threads waiting for an input
    unsigned waitingForSpace = 0;  // the producer, waiting
    bool writingReady = false;  // a thread is in WriteReady
    bool stopping = false;
    std::vector<std::thread> threads;
    std::mutex httpLock;
    std::unique_ptr<HttpClient> http;  // made for the first URL

    // Used by the one thread that writes at a time.
    std::mutex writing;  // held while a report is written
    std::atomic<bool> interrupting{false};
    bool interrupted = false;  // under writing
    bool reported = false;
    uint64_t seenWalk = 0;
    struct IdentityHash
    {
        size_t operator()(const std::pair<dev_t, ino_t>& id) const;
    };
    std::unordered_set<std::pair<dev_t, ino_t>, IdentityHash> seen;

    // Used by the producing thread only.
    uint64_t walks = 0;
    std::shared_ptr<Folder> folder;  // of the last file handed over
};

#endif
