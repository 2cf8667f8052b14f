/*
 * Pairs a name's bytes with a length that is either given at construction or asked of the file
 * system at each call.
 */
#include "report/ReportName.h"

#include <sys/stat.h>

#include <utility>

#include "report/TextEncoding.h"

ReportName::ReportName(const wxFileName& file) : bytes(TextEncoding::PathBytes(file)), onDisk(true)
{
}

ReportName::ReportName(std::string name, uint64_t size) : bytes(std::move(name)), onDisk(false), length(size)
{
}

int64_t ReportName::Length() const
{
    // A length above INT64_MAX has no int64_t value, so it reads as unknown.
    if (!onDisk)
        return length <= INT64_MAX ? static_cast<int64_t>(length) : -1;
    struct stat status;
    return ::stat(bytes.c_str(), &status) == 0 && status.st_size >= 0 ? static_cast<int64_t>(status.st_size) : -1;
}
