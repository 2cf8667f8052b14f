#include "formats/flac/FlacStreamInfo.h"

#include <cstdio>
#include <limits>

#include <FLAC/metadata.h>

#include "formats/io/ByteSource.h"

namespace
{
// What the metadata blocks other than padding may bring into memory: a
// few cover pictures fit, a file that claims gigabytes of them does not.
const uint64_t kReadCap = 64u << 20;
// libFLAC keeps every block in memory, each at least one read: a file of
// millions of empty blocks must not become millions of objects.
const uint64_t kReadCallCap = 100000;
// STREAMINFO's body follows "fLaC" and its 4-byte block header.
const uint64_t kStreamInfoStart = 8;
const uint64_t kStreamInfoEnd = kStreamInfoStart + FlacStreamInfoBlock::kSize;

// The part of the file that libFLAC sees: [base, base + length), read
// through the file object at positions of our own.
struct View
{
    ByteSource* file;
    uint64_t base;
    uint64_t length;
    uint64_t position;
    uint64_t delivered;
    uint64_t calls;
    // Set for the fallback that reads STREAMINFO alone: its block header
    // is shown with the "last block" flag.
    bool streamInfoOnly;
};

size_t ViewRead(void* buffer, size_t size, size_t count, FLAC__IOHandle handle)
{
    View& view = *static_cast<View*>(handle);
    if (size == 0 || count == 0 || view.position >= view.length || view.delivered >= kReadCap ||
        ++view.calls > kReadCallCap)
        return 0;
    uint64_t wanted = count > std::numeric_limits<uint64_t>::max() / size ? std::numeric_limits<uint64_t>::max()
                                                                          : static_cast<uint64_t>(size) * count;
    if (wanted > view.length - view.position)
        wanted = view.length - view.position;
    if (wanted > kReadCap - view.delivered)
        wanted = kReadCap - view.delivered;
    wanted -= wanted % size;
    if (wanted == 0)
        return 0;
    const size_t got = view.file->ReadAt(view.base + view.position, buffer, static_cast<size_t>(wanted));
    const size_t items = got / size;
    if (view.streamInfoOnly && view.position <= 4 && 4 < view.position + items * size)
        static_cast<unsigned char*>(buffer)[4 - view.position] |= 0x80;
    view.position += items * size;
    view.delivered += items * size;
    return items;
}

int ViewSeek(FLAC__IOHandle handle, FLAC__int64 offset, int whence)
{
    View& view = *static_cast<View*>(handle);
    // Every position is within [0, length], length below 2^63.
    const int64_t from = whence == SEEK_SET   ? 0
                         : whence == SEEK_CUR ? static_cast<int64_t>(view.position)
                         : whence == SEEK_END ? static_cast<int64_t>(view.length)
                                              : -1;
    if (from < 0 || (offset > 0 && offset > static_cast<int64_t>(view.length) - from) ||
        (offset < 0 && offset < -from))
        return -1;
    view.position = static_cast<uint64_t>(from + offset);
    return 0;
}

FLAC__int64 ViewTell(FLAC__IOHandle handle)
{
    return static_cast<FLAC__int64>(static_cast<View*>(handle)->position);
}

int ViewEof(FLAC__IOHandle handle)
{
    const View& view = *static_cast<View*>(handle);
    return view.position >= view.length;
}

// Reads the chain of metadata blocks; when the first is STREAMINFO, fills
// info from it and gives where the blocks end in end.
bool ReadChain(View& view, FlacStreamInfo& info, uint64_t& end)
{
    FLAC__IOCallbacks callbacks = {ViewRead, nullptr, ViewSeek, ViewTell, ViewEof, nullptr};
    FLAC__Metadata_Chain* chain = FLAC__metadata_chain_new();
    if (chain == nullptr)
        return false;
    bool ok = FLAC__metadata_chain_read_with_callbacks(chain, &view, callbacks);
    end = view.position;
    FLAC__Metadata_Iterator* iterator = ok ? FLAC__metadata_iterator_new() : nullptr;
    ok = iterator != nullptr;
    if (ok)
    {
        FLAC__metadata_iterator_init(iterator, chain);
        const FLAC__StreamMetadata* block = FLAC__metadata_iterator_get_block(iterator);
        ok = block != nullptr && block->type == FLAC__METADATA_TYPE_STREAMINFO;
        FLAC__metadata_iterator_delete(iterator);
    }
    FLAC__metadata_chain_delete(chain);
    // The fields from the first block's body, which libFLAC has just read
    // behind its header.
    unsigned char body[FlacStreamInfoBlock::kSize];
    return ok && view.file->ReadAt(view.base + kStreamInfoStart, body, sizeof body) == sizeof body &&
           info.Parse(body, sizeof body);
}
}

bool FlacStreamInfo::Read(ByteSource& file, uint64_t start, uint64_t fileLength)
{
    if (start > fileLength || fileLength > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()))
        return false;
    View view = {&file, start, fileLength - start, 0, 0, 0, false};
    uint64_t end = 0;
    if (ReadChain(view, *this, end))
    {
        audioStart = start + end;
        return true;
    }
    // A later block is cut or damaged: STREAMINFO alone, shown to libFLAC
    // as the only block, still gives the essentials.
    view = {&file, start, fileLength - start < kStreamInfoEnd ? fileLength - start : kStreamInfoEnd, 0, 0, 0, true};
    audioStart = 0;
    return ReadChain(view, *this, end);
}
