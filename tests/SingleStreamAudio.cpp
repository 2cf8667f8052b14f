/*
 * Puts bytes through CAnalyser and turns the outcome into text or a count that a test can compare.
 * The Analyse functions return the summary line of a record, while Run keeps the record itself so
 * that the two sweeps can compare fields. Each sweep first analyses the intact bytes as its
 * reference, then a changed copy per step, with a new analyser each time so that no state carries
 * over.
 */
#include "tests/SingleStreamAudio.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

#include "formats/CAnalyser.h"
#include "formats/io/MemorySource.h"
#include "model/CMediaInfo.h"
#include "tests/TestFiles.h"

namespace SingleStreamAudio
{
std::string Analyse(ByteSource& source)
{
    // GetInfo is called even when recognition fails, so that the unique_ptr frees the record on
    // both paths.
    CAnalyser analyser;
    const bool recognised = analyser.AnalyseSource(source);
    const std::unique_ptr<CMediaInfo> info(analyser.GetInfo());
    return recognised ? TestFiles::Summary(*info) : "";
}

std::string Analyse(const std::string& bytes)
{
    MemorySource source(bytes);
    return Analyse(source);
}

std::string AnalyseFixture(const std::string& name)
{
    CMediaInfo* raw = nullptr;
    const bool recognised = TestFiles::Analyse(TestFiles::Data(name), raw);
    const std::unique_ptr<CMediaInfo> info(raw);
    return recognised ? TestFiles::Summary(*info) : "";
}

std::string Record(const char* type, const std::string& track)
{
    return std::string("type=") + type + " duration=0 0x0 fps=0.000 codec=[] video=0 subtitles=0\n" + track;
}

size_t SparseSource::ReadAt(uint64_t offset, void* buffer, size_t count)
{
    if (offset >= length)
        return 0;
    // The minimum is taken in 64 bits before narrowing: with length 100, offset 90 and count 64, n
    // is 10.
    const size_t n = static_cast<size_t>(std::min<uint64_t>(count, length - offset));
    std::memset(buffer, 0, n);
    // Content overlays the zeros: 6 bytes of it read from offset 4 with n = 10 give 2 content
    // bytes, then 8 zeros.
    if (offset < bytes.size())
        std::memcpy(buffer, bytes.data() + offset, std::min<uint64_t>(n, bytes.size() - offset));
    read += n;
    return n;
}

namespace
{
struct Outcome
{
    bool recognised;
    std::unique_ptr<CMediaInfo> info;
};

Outcome Run(const std::string& bytes)
{
    MemorySource source(bytes);
    CAnalyser analyser;
    Outcome outcome;
    outcome.recognised = analyser.AnalyseSource(source);
    outcome.info.reset(analyser.GetInfo());
    return outcome;
}
}

size_t CheckCuts(const std::string& bytes, const std::string& what)
{
    const Outcome whole = Run(bytes);
    EXPECT_TRUE(whole.recognised) << what;
    if (!whole.recognised)
        return bytes.size() + 1;
    size_t shortest = bytes.size() + 1;
    // Past 20000 the step grows with the size: 100000 bytes are cut at 20000, 22001, 24002 and so
    // on. The full length is left out, being the reference.
    for (size_t n = 0; n < bytes.size(); n += n < 20000 ? 1 : 1 + bytes.size() / 50)
    {
        const Outcome cut = Run(bytes.substr(0, n));
        if (!cut.recognised)
        {
            // Holds until a first cut is recognised, since shortest starts above every n; after
            // that, an unrecognised longer cut fails here.
            EXPECT_GT(shortest, n) << what << " cut at " << n << " after a shorter cut was recognised";
            continue;
        }
        shortest = std::min(shortest, n);
        EXPECT_STREQ(whole.info->GetType(), cut.info->GetType()) << what << " cut at " << n;
        EXPECT_EQ(1u, cut.info->GetAudioTrackCount()) << what << " cut at " << n;
        EXPECT_STREQ(whole.info->GetAudioCodec(0), cut.info->GetAudioCodec(0)) << what << " cut at " << n;
        EXPECT_EQ(whole.info->GetAudioChannels(0), cut.info->GetAudioChannels(0)) << what << " cut at " << n;
        EXPECT_EQ(whole.info->GetAudioSampleRate(0), cut.info->GetAudioSampleRate(0)) << what << " cut at " << n;
        EXPECT_LE(cut.info->GetAudioDuration(0), whole.info->GetAudioDuration(0)) << what << " cut at " << n;
    }
    return shortest;
}

size_t CheckFlips(const std::string& bytes, size_t end, const std::string& what)
{
    const Outcome whole = Run(bytes);
    size_t recognised = 0;
    for (size_t at = 0; at < end && at < bytes.size(); ++at)
    {
        std::string flipped = bytes;
        // Inverts all eight bits, so the byte always changes: 0x49 becomes 0xB6.
        flipped[at] = static_cast<char>(~flipped[at]);
        const Outcome damaged = Run(flipped);
        if (!damaged.recognised)
            continue;
        ++recognised;
        EXPECT_STREQ(whole.info->GetType(), damaged.info->GetType()) << what << " flipped at " << at;
        EXPECT_EQ(1u, damaged.info->GetAudioTrackCount()) << what << " flipped at " << at;
    }
    return recognised;
}
}
