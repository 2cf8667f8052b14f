#ifndef VIMETRA_FORMATS_TAGS_TAGBUDGET_H
#define VIMETRA_FORMATS_TAGS_TAGBUDGET_H

#include <cstddef>

// What the tag readers of one file may still take: values and their bytes.
// Real files hold tens of tags of a few kilobytes; a file that declares
// more is read up to the budget, so that neither the time nor the record
// grows with what a file declares.
class TagBudget
{
public:
    static constexpr size_t kItems = 1024;
    static constexpr size_t kBytes = 1 << 20;

    // Whether a value of size bytes may still be kept; takes it when so.
    bool Take(size_t size)
    {
        if (items == 0 || size > bytes)
        {
            items = 0;
            return false;
        }
        --items;
        bytes -= size;
        return true;
    }
    bool Spent() const { return items == 0; }

private:
    size_t items = kItems;
    size_t bytes = kBytes;
};

#endif
