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
