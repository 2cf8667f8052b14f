#ifndef VIMETRA_FORMATS_MATROSKA_EBMLFILEIO_H
#define VIMETRA_FORMATS_MATROSKA_EBMLFILEIO_H

#include <cstddef>
#include <cstdint>

#include <ebml/IOCallback.h>

#include "formats/io/BlockReader.h"

class ByteSource;

// The analysed file as libebml reads it: block-buffered (libebml reads
// element headers one byte at a time), read-only, and with a budget. When a
// search for the next element meets bytes that form none, libebml scans on
// byte by byte for as long as the enclosing element lasts, which a damaged
// file can make gigabytes; the budget ends the scan by reading as the end of
// the file. Reads past the end of the file give nothing, seeks anywhere are
// accepted, and nothing here throws.
class EbmlFileIO : public libebml::IOCallback
{
public:
    EbmlFileIO(ByteSource& file, uint64_t fileLength);

    ::uint32 read(void* buffer, size_t size) override;
    void setFilePointer(::int64 offset, libebml::seek_mode mode = libebml::seek_beginning) override;
    size_t write(const void* buffer, size_t size) override;
    ::uint64 getFilePointer() override { return position; }
    void close() override {}

    // At most bytes more are given out until the next call.
    void SetBudget(uint64_t bytes) { budget = bytes; }
    uint64_t Length() const { return length; }

private:
    BlockReader reader;
    const uint64_t length;
    uint64_t position;
    uint64_t budget;
};

#endif
