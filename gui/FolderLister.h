#ifndef VIMETRA_GUI_FOLDERLISTER_H
#define VIMETRA_GUI_FOLDERLISTER_H

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class wxEvtHandler;

// The window's folder walks, off its event thread: the paths of one drop
// (or one dialog, or the command line) in their order, each file as it is
// and each folder walked as "vimetra -r" walks it, handed back in chunks as
// the walk goes (a wxEVT_THREAD event with the id given, then Take), so
// that a tree of any size keeps the window answering.
class FolderLister
{
public:
    struct Item
    {
        std::string path;  // absolute, the file system's bytes
        bool folder;
    };
    struct Chunk
    {
        uint64_t batch;
        std::vector<std::string> files;
        bool last;  // the batch is over
    };

    FolderLister(wxEvtHandler* owner, int eventId);
    // Stops the walk under way and waits for it.
    ~FolderLister();
    FolderLister(const FolderLister&) = delete;
    FolderLister& operator=(const FolderLister&) = delete;

    void Add(uint64_t batch, std::vector<Item> items);
    std::vector<Chunk> Take();
    // Annuler: the walk under way ends, the batches waiting are dropped;
    // each still gets its last chunk.
    void Cancel();
    // Stops the walk under way, drops the batches waiting, waits for the
    // thread; no event comes after.
    void Stop();

private:
    struct Batch
    {
        uint64_t id;
        std::vector<Item> items;
    };

    void Work();
    // Hands the files found so far over; last ends the batch.
    void Flush(uint64_t batch, std::vector<std::string>& files, bool last);

    wxEvtHandler* const owner;
    const int eventId;
    std::mutex lock;
    std::condition_variable wake;
    std::deque<Batch> waiting;
    std::vector<Chunk> found;
    std::thread worker;
    bool stopping = false;
    uint64_t generation = 0;  // Cancel's count
};

#endif
