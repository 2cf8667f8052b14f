#ifndef VIMETRA_TESTS_SINGLESTREAMAUDIO_H
#define VIMETRA_TESTS_SINGLESTREAMAUDIO_H

#include <cstdint>
#include <string>

#include "formats/io/ByteSource.h"

// Helpers for the tests of files that hold one audio stream (WavPack,
// Monkey's Audio, Musepack, TTA, DSD): the record of bytes run through the
// whole chain from memory, sparse sources, and sweeps of cut and damaged
// copies of a file.
namespace SingleStreamAudio
{
// The record summary (see TestFiles::Summary) of bytes analysed by the
// whole chain; "" when the file is not recognised.
std::string Analyse(const std::string& bytes);
std::string Analyse(ByteSource& source);
// The same for a fixture under tests/data, opened as a file.
std::string AnalyseFixture(const std::string& name);
// The summary of an audio-only record of type with one track line:
// "audio=[codec] 2ch 44100Hz 165kbps 1s".
std::string Record(const char* type, const std::string& track);

// A file of size bytes whose start is content and whose rest reads as
// zeros, as a sparse file does; counts the bytes handed out.
class SparseSource : public ByteSource
{
public:
    SparseSource(std::string content, uint64_t size) : bytes(std::move(content)), length(size) {}
    uint64_t Size() const override { return length; }
    size_t ReadAt(uint64_t offset, void* buffer, size_t count) override;
    uint64_t BytesRead() const { return read; }

private:
    const std::string bytes;
    const uint64_t length;
    uint64_t read = 0;
};

// bytes cut at every length up to 20000, then at a spread of lengths: a cut
// that is recognised keeps the whole file's type, codec, channels and rate
// and claims no longer a duration; once a cut is recognised, every longer
// one is. Returns the shortest recognised length (bytes.size() + 1 when
// none is).
size_t CheckCuts(const std::string& bytes, const std::string& what);
// Each byte of [0, end) of bytes inverted in turn: the analysis ends, and a
// recognised copy has the whole file's type and one audio track. Returns
// how many copies were recognised.
size_t CheckFlips(const std::string& bytes, size_t end, const std::string& what);
}

#endif
