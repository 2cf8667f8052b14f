/*
 * Searches the entries front to back and compares keys byte for byte, so the file's order decides
 * which value First returns.
 */
#include "model/TagList.h"

std::string TagList::First(const std::string& key) const
{
    for (const Entry& entry : entries)
    {
        if (entry.first == key)
            return entry.second;
    }
    return std::string();
}

std::vector<std::string> TagList::All(const std::string& key) const
{
    std::vector<std::string> values;
    for (const Entry& entry : entries)
    {
        if (entry.first == key)
            values.push_back(entry.second);
    }
    return values;
}

void TagList::AddOnce(const std::string& key, const std::string& value)
{
    if (value.empty())
        return;
    // Only the same key with the same value is a repeat; a second artist still goes in.
    for (const Entry& entry : entries)
        if (entry.first == key && entry.second == value)
            return;
    Add(key, value);
}
