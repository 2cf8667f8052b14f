// The byte sources under every analysis: what they read, how many requests
// they make, and that the program opens each file once.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>

#include "formats/CAnalyser.h"
#include "formats/ProbedFile.h"
#include "formats/io/BlockCache.h"
#include "formats/io/ByteOrder.h"
#include "formats/io/FileSource.h"
#include "formats/io/MemorySource.h"
#include "model/CMediaInfo.h"
#include "tests/TestFiles.h"

namespace
{
std::string Pattern(size_t size)
{
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
    return bytes;
}

std::string ReadThrough(ByteSource& source, uint64_t offset, size_t length)
{
    std::string got(length, '\0');
    got.resize(source.ReadAt(offset, &got[0], length));
    return got;
}
}

TEST(BlockCache, ReadsWhatTheSourceHoldsWithFewRequests)
{
    const std::string bytes = Pattern(200000);
    MemorySource memory(bytes);
    BlockCache cache(memory);
    ASSERT_EQ(FileHead::kProbeLength, cache.Head(FileHead::kProbeLength).size);
    EXPECT_EQ(1u, memory.Requests());
    // The head holds a block more than the probe asked for; the tail is
    // the last 64 KiB.
    const uint64_t headEnd = FileHead::kProbeLength + BlockCache::kBlockSize;
    const uint64_t tailStart = bytes.size() - BlockCache::kTailSize;

    const struct
    {
        uint64_t offset;
        size_t length;
        uint64_t prefetch;       // a Prefetch of this many bytes at offset first
        uint64_t requestsAfter;  // counted from the start
    } reads[] = {
        {0, 16, 0, 1},                             // in the head
        {65530, 12, 0, 1},                         // past the probe's bytes, still in the head
        {headEnd - 10, 20, 0, 2},                  // across the head's end: one block
        {headEnd + 10, 100, 0, 2},                 // in that block
        {199990, 20, 0, 3},                        // the end: the whole tail
        {tailStart, 30000, 0, 3},                  // a long read inside it
        {199000, 900, 0, 3},                       // backwards, still in it
        {100000, 30000, 0, 4},                     // a long read elsewhere goes as it is
        {100000, 16, 30000, 5},                    // a span announced: one request
        {129990, 10, 0, 5},                        // its last bytes
        {110000, 100, 20000, 5},                   // announced again inside it: nothing read
        {199999, 5, 0, 5},                         // one byte left
        {200000, 5, 0, 5},                         // past the end: nothing, no request
    };
    for (const auto& r : reads)
    {
        if (r.prefetch != 0)
            cache.Prefetch(r.offset, r.prefetch);
        const size_t expected = r.offset >= bytes.size() ? 0 : std::min<size_t>(r.length, bytes.size() - r.offset);
        EXPECT_EQ(bytes.substr(std::min<size_t>(r.offset, bytes.size()), expected), ReadThrough(cache, r.offset, r.length))
            << "at " << r.offset;
        EXPECT_EQ(r.requestsAfter, memory.Requests()) << "at " << r.offset;
    }
}

TEST(FileSource, RegularFilesOnlyAndNeverBlocks)
{
    const std::string dir = TestFiles::TempDir();
    const std::string fifo = dir + "/pipe";
    ASSERT_EQ(0, mkfifo(fifo.c_str(), 0600));
    // A FIFO with no writer would block an ordinary open.
    EXPECT_EQ(nullptr, FileSource::Open(fifo));
    EXPECT_EQ(nullptr, FileSource::Open(dir));
    EXPECT_EQ(nullptr, FileSource::Open(dir + "/missing"));

    const std::string path = dir + "/f.bin";
    TestFiles::WriteFile(path, "0123456789");
    const std::unique_ptr<FileSource> file = FileSource::Open(path);
    ASSERT_NE(nullptr, file);
    EXPECT_EQ(10u, file->Size());
    EXPECT_EQ("789", ReadThrough(*file, 7, 10));
    EXPECT_EQ("", ReadThrough(*file, 10, 1));
}

TEST(Probe, Id3v2TagsSkippedOnceWhateverTheirSize)
{
    // Two tags, the second far beyond the head: "ID3", version, flags, and
    // the size in four 7-bit bytes.
    auto tag = [](uint32_t body) {
        std::string t = "ID3\x04" + std::string(1, '\0') + std::string(1, '\0');
        for (int shift : {21, 14, 7, 0})
            t += static_cast<char>((body >> shift) & 0x7F);
        return t + std::string(body, 'x');
    };
    const std::string bytes = tag(100) + tag(200000) + "after";
    MemorySource memory(bytes);
    const ProbedFile probed(memory);
    EXPECT_EQ(bytes.size() - 5, probed.Head().tagEnd);
    EXPECT_EQ(FileHead::kProbeLength, probed.Head().length);
}

namespace
{
// What `strace` saw the program do with one file: how often it was opened,
// and how many reads went to it.
struct Traced
{
    int opens = 0;
    int reads = 0;
};

Traced TraceProgram(const std::string& path)
{
    const std::string log = TestFiles::TempDir() + "/trace";
    // The leak checker of a sanitizer build refuses to run under ptrace.
    const std::string command = "ASAN_OPTIONS=detect_leaks=0 strace -f -qq "
                                "-e trace=open,openat,read,pread64,readv,preadv,close -o '" +
                                log + "' '" VIMETRA_PROGRAM "' '" + path + "' >/dev/null 2>&1";
    Traced traced;
    if (std::system(command.c_str()) != 0)
        return traced;
    std::ifstream in(log);
    std::string line;
    std::string fd;  // the descriptor of the file while it is open
    // The program may open the file by a name relative to its folder.
    const std::string base = path.substr(path.rfind('/') + 1);
    // A call that another thread's call interrupts comes in two lines, by
    // thread: "openat(... <unfinished ...>", then "<... openat resumed>) = 5".
    std::map<std::string, std::string> unfinished;
    while (std::getline(in, line))
    {
        const size_t call = line.find_first_not_of("0123456789 ");
        const std::string thread = line.substr(0, line.find(' '));
        std::string text = call == std::string::npos ? line : line.substr(call);
        const std::string cut = " <unfinished ...>";
        if (text.size() >= cut.size() && text.compare(text.size() - cut.size(), cut.size(), cut) == 0)
        {
            unfinished[thread] = text.substr(0, text.size() - cut.size());
            continue;
        }
        const size_t resumed = text.find(" resumed>");
        if (text.compare(0, 5, "<... ") == 0 && resumed != std::string::npos)
        {
            text = unfinished[thread] + text.substr(resumed + 9);
            unfinished.erase(thread);
        }
        if ((text.compare(0, 5, "open(") == 0 || text.compare(0, 7, "openat(") == 0) &&
            (text.find("\"" + base + "\"") != std::string::npos ||
             text.find("/" + base + "\"") != std::string::npos))
        {
            ++traced.opens;
            const size_t eq = text.rfind("= ");
            fd = eq == std::string::npos ? "" : text.substr(eq + 2);
        }
        else if (!fd.empty())
        {
            for (const char* read : {"read(", "pread64(", "readv(", "preadv("})
            {
                if (text.compare(0, std::strlen(read) + fd.size() + 1, std::string(read) + fd + ",") == 0)
                    ++traced.reads;
            }
            if (text.compare(0, 6 + fd.size() + 1, "close(" + fd + ")") == 0)
                fd.clear();
        }
    }
    return traced;
}

bool HaveStrace()
{
    return std::system("strace -V >/dev/null 2>&1") == 0;
}
}

namespace
{
// An ISO file of top-level boxes ftyp, free, mdat, moov (in that order)
// with the media data grown by padding zero bytes at its end, and a free
// box of spacing bytes put in front of every child of moov but the first.
// The samples' offsets point into mdat, which does not move.
std::string MovieBehind(const std::string& file, uint32_t padding, uint32_t spacing)
{
    const auto be32 = [](const std::string& s, size_t at) {
        return ByteOrder::Be32(reinterpret_cast<const unsigned char*>(&s[at]));
    };
    const auto sized = [](uint32_t size, const std::string& type) {
        std::string box;
        for (int shift : {24, 16, 8, 0})
            box += static_cast<char>((size >> shift) & 0xFF);
        return box + type;
    };
    std::string out;
    for (size_t at = 0; at + 8 <= file.size();)
    {
        const uint32_t size = be32(file, at);
        const std::string type = file.substr(at + 4, 4);
        if (size < 8 || at + size > file.size())
            break;
        if (type == "mdat")
        {
            out += sized(size + padding, "mdat") + file.substr(at + 8, size - 8) + std::string(padding, '\0');
        }
        else if (type == "moov")
        {
            std::string children;
            for (size_t child = at + 8; child + 8 <= at + size;)
            {
                const uint32_t length = be32(file, child);
                if (length < 8)
                    break;
                if (child != at + 8 && spacing != 0)
                    children += sized(spacing, "free") + std::string(spacing - 8, '\0');
                children += file.substr(child, length);
                child += length;
            }
            out += sized(static_cast<uint32_t>(children.size() + 8), "moov") + children;
        }
        else
        {
            out += file.substr(at, size);
        }
        at += size;
    }
    return out;
}
}

TEST(Probe, EachFileOpenedOnceAndReadInFewRequests)
{
    if (!HaveStrace())
        GTEST_SKIP() << "strace is not installed";
    // Files larger than the probe's head, so that the reads behind it count:
    // an MP3 with an Info tag and an ID3v1 tag, a FLAC and a WAVE padded
    // with audio, MP4 files as written. (A tagless MP3 takes one read more:
    // its frames are walked to tell a constant bitrate from a varying one.)
    const std::string dir = TestFiles::TempDir();
    const std::string mp3 = TestFiles::ReadFile(TestFiles::Data("mp3/l3-cbr96-info.mp3"));
    // Copies of one lame file behind one another, the first Info tag's
    // frame and byte counts (big-endian, behind "Info" and its flags) set
    // to those of the whole: the file a longer encode would have made.
    const int copies = 16;
    std::string longMp3;
    for (int i = 0; i < copies; ++i)
        longMp3 += mp3;
    const size_t info = longMp3.find("Info");
    ASSERT_NE(std::string::npos, info);
    ASSERT_EQ(0x0F, longMp3[info + 7]) << "frames and bytes present";
    const uint32_t frames = ByteOrder::Be32(reinterpret_cast<const unsigned char*>(&longMp3[info + 8])) * copies;
    const uint32_t bytes = static_cast<uint32_t>(longMp3.size());
    for (int i = 0; i < 4; ++i)
    {
        longMp3[info + 8 + i] = static_cast<char>(frames >> (24 - 8 * i));
        longMp3[info + 12 + i] = static_cast<char>(bytes >> (24 - 8 * i));
    }
    std::string id3v1 = "TAG" + std::string(125, ' ');
    TestFiles::WriteFile(dir + "/long.mp3", longMp3 + id3v1);
    const std::string flac = TestFiles::ReadFile(TestFiles::Data("flac/s16-stereo-44100.flac"));
    TestFiles::WriteFile(dir + "/long.flac", flac + std::string(300000, '\x55'));
    const std::string wave = TestFiles::ReadFile(TestFiles::Data("wave/sox-s16-stereo-22050.wav"));
    TestFiles::WriteFile(dir + "/long.wav", wave + std::string(300000, '\0'));

    // An MP4 as most writers leave it, the movie box behind 1 MiB of media,
    // and one whose movie box is larger than the file's tail: 100 KiB free
    // boxes between its children (which every reader passes over).
    const std::string mp4 = TestFiles::ReadFile(TestFiles::Data("iso/h264-aac.mp4"));
    TestFiles::WriteFile(dir + "/moov-last.mp4", MovieBehind(mp4, 1 << 20, 0));
    TestFiles::WriteFile(dir + "/long-moov.mp4", MovieBehind(mp4, 1 << 20, 100 << 10));

    // Head: the probe's bytes and a block, one read; tail: the last 64 KiB,
    // one read.
    const struct
    {
        std::string path;
        int maxReads;
    } files[] = {
        {dir + "/long.mp3", 2},                                // head, tail (Info tag, ID3v1)
        {dir + "/long.flac", 2},                               // head, tail (tags, trailing zeros)
        {dir + "/long.wav", 1},                                // head
        {TestFiles::Data("mp3/l3-vbr-stereo-id3v2.mp3"), 1},   // the whole file in the head
        {TestFiles::Data("iso/h264-aac.mp4"), 1},              // the same
        {dir + "/moov-last.mp4", 2},                           // head, tail (moov)
        {dir + "/long-moov.mp4", 3},                           // head, moov's header, the whole moov
    };
    for (const auto& f : files)
    {
        CMediaInfo* info = nullptr;
        ASSERT_TRUE(TestFiles::Analyse(f.path, info)) << f.path;
        delete info;
        const Traced traced = TraceProgram(f.path);
        EXPECT_EQ(1, traced.opens) << f.path;
        EXPECT_GE(traced.reads, 1) << f.path;
        EXPECT_LE(traced.reads, f.maxReads) << f.path;
    }
}
