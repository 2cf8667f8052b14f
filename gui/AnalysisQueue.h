#ifndef VIMETRA_GUI_ANALYSISQUEUE_H
#define VIMETRA_GUI_ANALYSISQUEUE_H

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "formats/AnalysisProgress.h"

class CMediaInfo;
class wxEvtHandler;

// The window's analyses, off its event thread: files are taken in the order
// they were added, several at a time, each by a worker thread of its own,
// and every result is handed back to the owner on its own thread (a
// wxEVT_THREAD event with the id given, then TakeResults). The workers touch
// no window; the owner reads their progress when it likes (Progress).
class AnalysisQueue
{
public:
    enum Outcome
    {
        Recognised,     // info holds the record (interrupted or not)
        NotRecognised,  // no format claimed the file
        Empty,          // a file of 0 bytes
        Unreadable      // it could not be opened
    };
    struct Result
    {
        uint64_t id;
        Outcome outcome;
        std::unique_ptr<CMediaInfo> info;
    };

    // owner receives the events; workers: how many files are read at once.
    AnalysisQueue(wxEvtHandler* owner, int eventId, size_t workers);
    // Stops every analysis and waits for the workers.
    ~AnalysisQueue();
    AnalysisQueue(const AnalysisQueue&) = delete;
    AnalysisQueue& operator=(const AnalysisQueue&) = delete;

    // path: the file system's bytes of an absolute path.
    void Add(uint64_t id, const std::string& path);
    // A file waiting is taken off the queue (true); a running one is asked
    // to stop at its next step, and its result still comes.
    bool Cancel(uint64_t id);
    // Every waiting file off the queue (their ids), every running one asked
    // to stop.
    std::vector<uint64_t> CancelAll();
    // The results that came since the last call, in the order they came.
    std::vector<Result> TakeResults();
    // Whether the file is being read now, and how far it has come (length 0
    // until the format tells it).
    bool Progress(uint64_t id, uint64_t& position, uint64_t& length) const;
    bool IsRunning(uint64_t id) const;
    // Files waiting or being read.
    bool Busy() const;
    // Stops everything and waits for the workers; no event comes after.
    void Stop();

    // A pause at every step of a scan (0 by default). The window's tests
    // slow scans down with it so that they can act while one runs, on any
    // machine.
    static void SetStepDelay(std::chrono::microseconds delay);

private:
    // One file's progress, written by its worker, read by the window.
    class Job : public AnalysisProgress
    {
    public:
        void Begin(uint64_t total) override { length = total; }
        void Advance(uint64_t at) override;
        void End() override {}
        bool Cancelled() const override { return cancelled; }

        std::atomic<uint64_t> length{0};
        std::atomic<uint64_t> position{0};
        std::atomic<bool> cancelled{false};
    };
    struct Waiting
    {
        uint64_t id;
        std::string path;
    };

    void Work();
    static Result Analyse(uint64_t id, const std::string& path, Job& job);

    wxEvtHandler* const owner;
    const int eventId;
    const size_t maxWorkers;
    mutable std::mutex lock;
    std::condition_variable wake;
    std::deque<Waiting> waiting;
    std::map<uint64_t, std::shared_ptr<Job>> running;
    std::vector<Result> done;
    std::vector<std::thread> workers;
    bool stopping = false;
};

#endif
