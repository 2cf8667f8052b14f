#ifndef VIMETRA_APP_SCANINPUT_H
#define VIMETRA_APP_SCANINPUT_H

#include <sys/types.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "formats/io/ByteSource.h"

// The identity of a file on its device, where the source has one: a walk
// reports each real file once, under the first name that reached it.
struct FileIdentity
{
    bool known = false;
    dev_t device = 0;
    ino_t inode = 0;
};

// One input of a scan: the name its report goes under (bytes, as given or
// as the walk built it) and how to open its bytes. The opener runs on the
// thread that analyses the input, once; it returns null when there is
// nothing to read (gone, not a regular file, refused), and sets identity
// when the bytes are those of a file that the walk may meet twice.
struct ScanInput
{
    using Opener = std::function<std::unique_ptr<ByteSource>(FileIdentity& identity)>;

    std::string name;
    Opener open;
};

#endif
