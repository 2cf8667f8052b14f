#ifndef VIMETRA_MODEL_STREAMDETAILS_H
#define VIMETRA_MODEL_STREAMDETAILS_H

#include <string>

#include "model/TagList.h"

// What a container says of one stream beyond its technical fields: its
// language (as the file gives it: an ISO 639-2 code or a BCP 47 tag), its
// title, and its own tags. UTF-8; empty when the file says nothing.
struct StreamDetails
{
    std::string language;
    std::string title;
    TagList tags;
};

#endif
