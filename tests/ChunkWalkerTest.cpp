// The chunk walk that AVI, WAVE and AIFF share, on chunk sequences built
// byte by byte: pad bytes present and missing, cut and oversized chunks,
// identifiers that are no text, the budget of chunks and lists.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "formats/io/BlockReader.h"
#include "formats/io/MemorySource.h"
#include "formats/riff/ChunkWalker.h"
#include "tests/ByteString.h"

namespace
{
using ByteString::Be32;
using ByteString::Le32;
using Rules = ChunkWalker::Rules;
using Order = ChunkWalker::Order;
using Pad = ChunkWalker::Pad;

std::string Header(const std::string& id, uint32_t size)
{
    return id + Le32(size);
}

// Walks the chunks from offset 0, into lists when asked; the chunks met as
// "id@start", one after the other.
std::string Walk(const std::string& bytes, const Rules& rules, bool enterLists = false, uint64_t parentEnd = UINT64_MAX)
{
    MemorySource source(bytes);
    BlockReader reader(source, 0, bytes.size());
    ChunkWalker walker(reader, bytes.size(), rules, parentEnd);
    ChunkWalker::Chunk chunk;
    std::string seen;
    for (bool more = walker.First(0, chunk); more;
         more = enterLists && chunk.Is("LIST") ? walker.Enter(chunk) : walker.Next(chunk))
        seen += (seen.empty() ? "" : " ") + std::string(chunk.id, 4) + "@" + std::to_string(chunk.start);
    return seen;
}

const Rules kAlways = {Order::Little, Pad::Always, false, 0};
const Rules kPadded = {Order::Little, Pad::PreferPadded, false, 0};
const Rules kUnpadded = {Order::Little, Pad::PreferUnpadded, true, 0};
const Rules kBig = {Order::Big, Pad::Always, false, 0};
}

TEST(ChunkWalker, PadByteRules)
{
    struct Case
    {
        const char* what;
        std::string bytes;
        const char* always;
        const char* padded;
        const char* unpadded;
    };
    const Case cases[] = {
        {"pad byte written", Header("odd ", 3) + "abc" + '\0' + Header("next", 0), "odd @8 next@20", "odd @8 next@20",
         "odd @8 next@20"},
        // Without the pad byte, a walk that insists on it lands one byte
        // into the next header, which no longer fits the file.
        {"pad byte missing", Header("odd ", 3) + "abc" + Header("next", 0), "odd @8", "odd @8 next@19",
         "odd @8 next@19"},
        // A printable pad byte makes the unpadded position look like an
        // identifier too: " nex", whose size ("t" and three zeros) then
        // reaches past the file.
        {"printable pad byte", Header("odd ", 3) + "abc" + ' ' + Header("next", 0), "odd @8 next@20", "odd @8 next@20",
         "odd @8  nex@19"},
        // Even sizes have no pad byte under any rule.
        {"even size", Header("even", 2) + "ab" + Header("next", 0), "even@8 next@18", "even@8 next@18",
         "even@8 next@18"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.always, Walk(c.bytes, kAlways)) << c.what;
        EXPECT_EQ(c.padded, Walk(c.bytes, kPadded)) << c.what;
        EXPECT_EQ(c.unpadded, Walk(c.bytes, kUnpadded)) << c.what;
    }
}

TEST(ChunkWalker, DamagedSizesEndTheWalkWithinTheFile)
{
    struct Case
    {
        const char* what;
        std::string bytes;
        Rules rules;
        std::string seen;
    };
    const std::string zero = Header("zero", 0);
    const std::string noText = std::string(1, '\x01') + "bad";
    const Case cases[] = {
        {"larger than the file", Header("huge", 0xFFFFFFF0) + Header("next", 0), kPadded, "huge@8"},
        {"largest size", Header("huge", 0xFFFFFFFF) + Header("next", 0), kAlways, "huge@8"},
        {"ends the file exactly", Header("last", 4) + "abcd", kAlways, "last@8"},
        {"odd, ends the file", Header("last", 3) + "abc", kPadded, "last@8"},
        {"header cut", zero + "two " + std::string(2, '\0'), kAlways, "zero@8"},
        {"empty", "", kAlways, ""},
        {"zero-sized chunks", zero + zero + zero, kAlways, "zero@8 zero@16 zero@24"},
        {"budget of two", zero + zero + zero, {Order::Little, Pad::Always, false, 2}, "zero@8 zero@16"},
        // An identifier that is no text ends a walk that checks them.
        {"no identifier, checked", zero + Header(noText, 0) + zero, kUnpadded, "zero@8"},
        {"no identifier, not checked", zero + Header(noText, 0) + zero, kAlways, "zero@8 " + noText + "@16 zero@24"},
        // IFF: big-endian sizes. Read little-endian, 3 is 0x03000000.
        {"big-endian", "COMM" + Be32(3) + "abc" + '\0' + "SSND" + Be32(0), kBig, "COMM@8 SSND@20"},
        {"big-endian read as little", "COMM" + Be32(3) + "abc" + '\0' + "SSND" + Be32(0), kAlways, "COMM@8"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.seen, Walk(c.bytes, c.rules)) << c.what;
}

// A list (AVI's "movi" with its "rec " groups) is entered behind its type,
// and nothing past its end is walked, even where the file goes on.
TEST(ChunkWalker, ListsAndTheirEnd)
{
    const std::string inner = Header("00wb", 2) + "ab" + Header("01wb", 0);
    const std::string list = Header("LIST", static_cast<uint32_t>(4 + inner.size())) + "movi" + inner;
    const std::string bytes = list + Header("idx1", 0);
    EXPECT_EQ("LIST@8 00wb@20 01wb@30 idx1@38", Walk(bytes, kAlways, true));
    EXPECT_EQ("LIST@8 00wb@20 01wb@30", Walk(bytes, kAlways, true, list.size()));
    EXPECT_EQ("LIST@8 idx1@38", Walk(bytes, kAlways, false));
    // A chunk inside that reaches past the list's end ends the walk.
    const std::string overrun = Header("LIST", 14) + "movi" + Header("00wb", 8) + "abcdefgh" + Header("01wb", 0);
    EXPECT_EQ("LIST@8 00wb@20", Walk(overrun, kAlways, true, 22));
}

// What the caller sees of a chunk: the data bytes within the file, and a
// size of its own choosing for the next step (RF64 keeps the real sizes in
// "ds64" and writes 0xFFFFFFFF in the header).
TEST(ChunkWalker, PresentBytesAndReplacedSizes)
{
    const std::string bytes = Header("data", 0xFFFFFFFF) + "abcd" + Header("next", 0);
    MemorySource source(bytes);
    BlockReader reader(source, 0, bytes.size());
    ChunkWalker walker(reader, bytes.size(), kPadded);
    ChunkWalker::Chunk chunk;
    ASSERT_TRUE(walker.First(0, chunk));
    EXPECT_EQ(0u, walker.Index());
    EXPECT_EQ(0xFFFFFFFFu, chunk.size);
    EXPECT_EQ(bytes.size() - 8, walker.Present(chunk));
    // The data is readable right behind the header.
    char data[4];
    ASSERT_EQ(4u, reader.Read(data, 4));
    EXPECT_EQ("abcd", std::string(data, 4));
    chunk.size = 4;
    ASSERT_TRUE(walker.Next(chunk));
    EXPECT_TRUE(chunk.Is("next"));
    EXPECT_EQ(1u, walker.Index());
    EXPECT_EQ(0u, walker.Present(chunk));
}
