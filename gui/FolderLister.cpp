/*
 * Walks batches of files and folders on one worker thread, a batch at a time. Add queues a batch
 * and starts the thread if needed, Work collects the paths, and Flush moves them to found and
 * posts an event, after which the owner calls Take. Cancel ends a walk by raising generation,
 * while Stop sets a flag that ends the thread as well.
 */
#include "gui/FolderLister.h"

#include <chrono>

#include <wx/event.h>

#include "app/FolderWalker.h"

namespace
{
// A chunk goes to the window at this many files, or this long after the
// last one: the rows come while the walk goes, without an event per file.
const size_t kChunkFiles = 512;
const auto kChunkTime = std::chrono::milliseconds(50);
}

FolderLister::FolderLister(wxEvtHandler* owner, int eventId) : owner(owner), eventId(eventId)
{
}

FolderLister::~FolderLister()
{
    Stop();
}

void FolderLister::Add(uint64_t batch, std::vector<Item> items)
{
    const std::lock_guard<std::mutex> hold(lock);
    if (stopping)
        return;
    waiting.push_back({batch, std::move(items)});
    // Started at the first folder, not with the window.
    if (!worker.joinable())
        worker = std::thread(&FolderLister::Work, this);
    wake.notify_one();
}

std::vector<FolderLister::Chunk> FolderLister::Take()
{
    const std::lock_guard<std::mutex> hold(lock);
    std::vector<Chunk> taken;
    taken.swap(found);
    return taken;
}

void FolderLister::Cancel()
{
    const std::lock_guard<std::mutex> hold(lock);
    // Work keeps the value it saw when it took its batch: if that was 3, the count is now 4 and
    // the walk ends, while a batch added later starts with 4 and runs.
    ++generation;
    for (const Batch& batch : waiting)
        found.push_back({batch.id, {}, true});
    if (!waiting.empty())
        owner->QueueEvent(new wxThreadEvent(wxEVT_THREAD, eventId));
    waiting.clear();
}

void FolderLister::Stop()
{
    {
        const std::lock_guard<std::mutex> hold(lock);
        stopping = true;
        waiting.clear();
    }
    wake.notify_all();
    if (worker.joinable())
        worker.join();
}

void FolderLister::Flush(uint64_t batch, std::vector<std::string>& files, bool last)
{
    const std::lock_guard<std::mutex> hold(lock);
    if (stopping)
        return;
    found.push_back({batch, std::move(files), last});
    // A moved-from vector has no specified content; clearing it makes it ready for the next chunk.
    files.clear();
    // Under the lock, so that Stop, which takes it, sees no event after it.
    owner->QueueEvent(new wxThreadEvent(wxEVT_THREAD, eventId));
}

void FolderLister::Work()
{
    std::unique_lock<std::mutex> hold(lock);
    for (;;)
    {
        wake.wait(hold, [this] { return stopping || !waiting.empty(); });
        if (stopping)
            return;
        const Batch batch = std::move(waiting.front());
        waiting.pop_front();
        // Read under the same lock as the batch is taken, so a Cancel falls either before, with
        // the batch still waiting, or after, and is noticed.
        const uint64_t started = generation;
        hold.unlock();

        std::vector<std::string> files;
        auto sent = std::chrono::steady_clock::now();
        FolderWalker walker([&](int, const std::string&, const std::string& path) {
            files.push_back(path);
            const auto now = std::chrono::steady_clock::now();
            if (files.size() >= kChunkFiles || now - sent >= kChunkTime)
            {
                Flush(batch.id, files, false);
                sent = now;
            }
            // Taken only after Flush has returned, because Flush locks the same mutex, which is
            // not recursive.
            const std::lock_guard<std::mutex> check(lock);
            if (stopping || generation != started)
                walker.Stop();
        });
        for (const Item& item : batch.items)
        {
            {
                const std::lock_guard<std::mutex> check(lock);
                if (stopping || generation != started)
                    break;
            }
            if (item.folder)
                walker.Run(item.path, true);
            else
                files.push_back(item.path);
        }
        // Reached after a cancel too, so the batch still gets its last chunk, with the paths
        // gathered since the previous one or none.
        Flush(batch.id, files, true);
        hold.lock();
    }
}
