/*
 * Analyses files on worker threads that share one mutex with the owner's calls. Add puts an id in
 * the waiting queue, Work moves it to the running map, reads the file without the lock, then
 * stores the result and posts an event that tells the owner to call TakeResults. Cancelling a
 * running file only sets a flag in its Job, so its result still comes by the same path.
 */
#include "gui/AnalysisQueue.h"

#include <algorithm>

#include <wx/event.h>

#include "formats/CAnalyser.h"
#include "formats/io/FileSource.h"
#include "model/CMediaInfo.h"

namespace
{
// Atomic because workers read it while another thread may set it; one value serves all queues.
std::atomic<long long> stepDelayUs(0);
}

void AnalysisQueue::SetStepDelay(std::chrono::microseconds delay)
{
    stepDelayUs = delay.count();
}

void AnalysisQueue::Job::Advance(uint64_t at)
{
    // Stored before the pause, so that Progress already shows the step while the worker sleeps.
    position = at;
    const long long delay = stepDelayUs.load();
    if (delay > 0)
        std::this_thread::sleep_for(std::chrono::microseconds(delay));
}

AnalysisQueue::AnalysisQueue(wxEvtHandler* owner, int eventId, size_t workers)
    : owner(owner), eventId(eventId), maxWorkers(std::max<size_t>(1, workers))
{
}

AnalysisQueue::~AnalysisQueue()
{
    Stop();
}

// A thread is started only when files outnumber threads: with one thread busy, a new file gives 1
// < 1 + 1 and starts a second if the limit allows; with that thread idle, 1 < 1 + 0 fails and it
// is reused. Ids must differ among unfinished files, since running is keyed by id.
void AnalysisQueue::Add(uint64_t id, const std::string& path)
{
    const std::lock_guard<std::mutex> hold(lock);
    if (stopping)
        return;
    waiting.push_back({id, path});
    // Threads are started when there is work, not with the window: the
    // window shows as fast without any file.
    if (workers.size() < maxWorkers && workers.size() < waiting.size() + running.size())
        workers.emplace_back(&AnalysisQueue::Work, this);
    wake.notify_one();
}

bool AnalysisQueue::Cancel(uint64_t id)
{
    const std::lock_guard<std::mutex> hold(lock);
    const auto queued =
        std::find_if(waiting.begin(), waiting.end(), [&](const Waiting& w) { return w.id == id; });
    if (queued != waiting.end())
    {
        waiting.erase(queued);
        return true;
    }
    const auto job = running.find(id);
    if (job != running.end())
        job->second->cancelled = true;
    return false;
}

std::vector<uint64_t> AnalysisQueue::CancelAll()
{
    const std::lock_guard<std::mutex> hold(lock);
    std::vector<uint64_t> dropped;
    for (const Waiting& w : waiting)
        dropped.push_back(w.id);
    waiting.clear();
    for (auto& job : running)
        job.second->cancelled = true;
    return dropped;
}

std::vector<AnalysisQueue::Result> AnalysisQueue::TakeResults()
{
    const std::lock_guard<std::mutex> hold(lock);
    std::vector<Result> taken;
    // One event is posted per result but a call takes them all, so a later event may find nothing
    // left.
    taken.swap(done);
    return taken;
}

bool AnalysisQueue::Progress(uint64_t id, uint64_t& position, uint64_t& length) const
{
    const std::lock_guard<std::mutex> hold(lock);
    const auto job = running.find(id);
    if (job == running.end())
        return false;
    position = job->second->position;
    length = job->second->length;
    return true;
}

bool AnalysisQueue::IsRunning(uint64_t id) const
{
    const std::lock_guard<std::mutex> hold(lock);
    return running.count(id) != 0;
}

bool AnalysisQueue::Busy() const
{
    const std::lock_guard<std::mutex> hold(lock);
    return !waiting.empty() || !running.empty();
}

void AnalysisQueue::Stop()
{
    {
        const std::lock_guard<std::mutex> hold(lock);
        stopping = true;
        waiting.clear();
        for (auto& job : running)
            job.second->cancelled = true;
    }
    // The lock is released by now: a worker needs it to wake or to come back from an analysis, so
    // joining under it would deadlock.
    wake.notify_all();
    for (std::thread& worker : workers)
        worker.join();
    workers.clear();
}

void AnalysisQueue::Work()
{
    std::unique_lock<std::mutex> hold(lock);
    for (;;)
    {
        wake.wait(hold, [this] { return stopping || !waiting.empty(); });
        if (stopping)
            return;
        const Waiting next = waiting.front();
        waiting.pop_front();
        const std::shared_ptr<Job> job = std::make_shared<Job>();
        // Entered before the lock is released, so that Busy and Cancel find the file in one of the
        // two containers.
        running[next.id] = job;
        hold.unlock();
        Result result = Analyse(next.id, next.path, *job);
        hold.lock();
        running.erase(next.id);
        // After Stop the result is dropped and no event is posted.
        if (stopping)
            return;
        done.push_back(std::move(result));
        // Queued under the lock, so that Stop, which takes it, sees no event
        // come after it.
        owner->QueueEvent(new wxThreadEvent(wxEVT_THREAD, eventId));
    }
}

AnalysisQueue::Result AnalysisQueue::Analyse(uint64_t id, const std::string& path, Job& job)
{
    Result result{id, Unreadable, nullptr};
    const std::unique_ptr<FileSource> file = FileSource::Open(path);
    if (file == nullptr)
        return result;
    if (file->Size() == 0)
    {
        result.outcome = Empty;
        return result;
    }
    CAnalyser analyser;
    const bool recognised = analyser.AnalyseSource(*file, &job);
    // The unique_ptr takes over the record, which then lives past the analyser.
    result.info.reset(analyser.GetInfo());
    result.outcome = recognised ? Recognised : NotRecognised;
    if (!recognised)
        result.info.reset();
    return result;
}
