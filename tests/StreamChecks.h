#ifndef VIMETRA_TESTS_STREAMCHECKS_H
#define VIMETRA_TESTS_STREAMCHECKS_H

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <utility>

#include "formats/CAnalyser.h"
#include "formats/io/ByteSource.h"
#include "formats/io/MemorySource.h"
#include "model/CMediaInfo.h"
#include "tests/TestFiles.h"

// Running the analyser chain on bytes in memory, for the tests of streams
// that are walked frame by frame: cut, damaged and very long ones.
namespace StreamChecks
{
struct Outcome
{
    bool recognised;
    std::unique_ptr<CMediaInfo> info;
    std::string Record() const { return TestFiles::Summary(*info); }
};

inline Outcome Run(ByteSource& source)
{
    CAnalyser analyser;
    Outcome outcome;
    outcome.recognised = analyser.AnalyseSource(source);
    outcome.info.reset(analyser.GetInfo());
    return outcome;
}

inline Outcome Run(const std::string& bytes)
{
    MemorySource source(bytes);
    return Run(source);
}

// The whole chain on a fixture under tests/data: whether it was recognised
// and the record's summary.
inline std::string FixtureRecord(const std::string& name, bool& recognised)
{
    CMediaInfo* info = nullptr;
    recognised = TestFiles::Analyse(TestFiles::Data(name), info);
    const std::string record = TestFiles::Summary(*info);
    delete info;
    return record;
}

// Runs the chain on bytes with each of the first count bytes flipped in
// turn; check(at, outcome) sees every run that recognised the file.
// Returns how many did.
template <class Check>
size_t FlipEachByte(const std::string& bytes, size_t count, Check check)
{
    size_t recognised = 0;
    for (size_t at = 0; at < count && at < bytes.size(); ++at)
    {
        std::string flipped = bytes;
        flipped[at] = static_cast<char>(flipped[at] ^ 0xFF);
        const Outcome run = Run(flipped);
        if (!run.recognised)
            continue;
        ++recognised;
        check(at, run);
    }
    return recognised;
}

// A file of any size whose bytes are head, then period over and over, and
// tail at the very end, made as they are read; it counts the bytes read.
class RepeatingSource : public ByteSource
{
public:
    RepeatingSource(std::string start, std::string repeated, uint64_t length, std::string end = "")
        : head(std::move(start)), period(std::move(repeated)), tail(std::move(end)), size(length)
    {
    }
    uint64_t Size() const override { return size; }
    size_t ReadAt(uint64_t offset, void* buffer, size_t length) override
    {
        if (offset >= size)
            return 0;
        if (length > size - offset)
            length = static_cast<size_t>(size - offset);
        unsigned char* out = static_cast<unsigned char*>(buffer);
        for (size_t i = 0; i < length; ++i)
        {
            const uint64_t at = offset + i;
            if (at < head.size())
                out[i] = static_cast<unsigned char>(head[at]);
            else if (at >= size - tail.size())
                out[i] = static_cast<unsigned char>(tail[at - (size - tail.size())]);
            else
                out[i] = static_cast<unsigned char>(period[(at - head.size()) % period.size()]);
        }
        bytesRead += length;
        return length;
    }
    uint64_t bytesRead = 0;

private:
    std::string head;
    std::string period;
    std::string tail;
    uint64_t size;
};
}

#endif
