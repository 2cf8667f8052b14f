#ifndef VIMETRA_FORMATS_IO_MEMORYSOURCE_H
#define VIMETRA_FORMATS_IO_MEMORYSOURCE_H

#include <string>

#include "formats/io/ByteSource.h"

// Bytes held in memory, read as a file: for tests and fuzz targets.
class MemorySource : public ByteSource
{
public:
    explicit MemorySource(std::string content) : bytes(std::move(content)) {}
    MemorySource(const void* data, size_t size) : bytes(static_cast<const char*>(data), size) {}

    uint64_t Size() const override { return bytes.size(); }
    size_t ReadAt(uint64_t offset, void* buffer, size_t length) override;
    uint64_t Requests() const override { return requests; }

private:
    const std::string bytes;
    uint64_t requests = 0;
};

#endif
