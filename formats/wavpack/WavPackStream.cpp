#include "formats/wavpack/WavPackStream.h"

#include <cstdio>
#include <limits>

#include <wavpack/wavpack.h>

#include "formats/io/LibraryStream.h"

namespace
{
// The first block (under 1 MiB), up to 16 blocks of metadata alone before
// it, and, where the first block gives no total, the last block: libwavpack
// walks back from the end a mebibyte at a time until it finds one, which a
// real file has in its last mebibyte. A real file needs a few blocks; the
// caps stop a walk through a forged one.
const uint64_t kReadCap = 4u << 20;
// libwavpack searches a header byte by byte where bytes look like one.
const uint64_t kReadCallCap = 100000;

LibraryStream& StreamOf(void* id)
{
    return *static_cast<LibraryStream*>(id);
}

int32_t ReadBytes(void* id, void* data, int32_t count)
{
    return count <= 0 ? 0 : static_cast<int32_t>(StreamOf(id).Read(data, static_cast<size_t>(count)));
}

int64_t GetPosition(void* id)
{
    return static_cast<int64_t>(StreamOf(id).Tell());
}

int SetPositionAbsolute(void* id, int64_t position)
{
    return StreamOf(id).Seek(position, SEEK_SET) ? 0 : -1;
}

int SetPositionRelative(void* id, int64_t delta, int mode)
{
    return StreamOf(id).Seek(delta, mode) ? 0 : -1;
}

// libwavpack gives back only the byte it has just read: stepping back
// reads the same byte again.
int PushBackByte(void* id, int c)
{
    return StreamOf(id).Seek(-1, SEEK_CUR) ? c : EOF;
}

int64_t GetLength(void* id)
{
    return static_cast<int64_t>(StreamOf(id).Length());
}

int CanSeek(void*)
{
    return 1;
}
}

bool WavPackStream::Read(ByteSource& source, uint64_t start, uint64_t length)
{
    if (start > length || length > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()))
        return false;
    LibraryStream stream(source, start, length - start, kReadCap, kReadCallCap);
    WavpackStreamReader64 reader = {ReadBytes, nullptr,   GetPosition, SetPositionAbsolute, SetPositionRelative,
                                    PushBackByte, GetLength, CanSeek,   nullptr,             nullptr};
    char error[80];
    // DSD streams open as such (without the flag libwavpack refuses them);
    // no tags, no wrapper: nothing is kept that the record does not show.
    WavpackContext* context = WavpackOpenFileInputEx64(&reader, &stream, nullptr, error, OPEN_DSD_NATIVE, 0);
    if (context == nullptr)
        return false;
    const int64_t count = WavpackGetNumSamples64(context);
    const uint32_t rate = WavpackGetSampleRate(context);
    nativeRate = WavpackGetNativeSampleRate(context);
    const int channelCount = WavpackGetNumChannels(context);
    hybrid = (WavpackGetMode(context) & MODE_HYBRID) != 0;
    WavpackCloseFile(context);
    if (rate == 0 || nativeRate == 0 || channelCount <= 0)
        return false;
    samples = count < 0 ? 0 : static_cast<uint64_t>(count);
    sampleRate = rate;
    channels = static_cast<uint32_t>(channelCount);
    return true;
}
