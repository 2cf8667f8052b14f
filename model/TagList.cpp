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
