#ifndef VIMETRA_MODEL_TAGLIST_H
#define VIMETRA_MODEL_TAGLIST_H

#include <string>
#include <utility>
#include <vector>

// The common key names that every tag reader maps its own keys to; a key
// with no common name keeps the file's own.
namespace TagKey
{
constexpr char Title[] = "title";
constexpr char Artist[] = "artist";
constexpr char Album[] = "album";
constexpr char AlbumArtist[] = "albumartist";
constexpr char Date[] = "date";
constexpr char Track[] = "track";
constexpr char Disc[] = "disc";
constexpr char Genre[] = "genre";
constexpr char Comment[] = "comment";
constexpr char Composer[] = "composer";
constexpr char Encoder[] = "encoder";
}

// The tags of a file or of one stream, in the order the file gives them:
// a key may come back with several values (two artists, two comments).
// Keys and values are UTF-8.
class TagList
{
public:
    typedef std::pair<std::string, std::string> Entry;

    void Add(const std::string& key, const std::string& value) { entries.emplace_back(key, value); }
    // Adds a value that is not empty and not there yet under key (a title
    // that a container repeats in a second place).
    void AddOnce(const std::string& key, const std::string& value);
    // The first value of key, "" when it has none.
    std::string First(const std::string& key) const;
    // Every value of key, in order.
    std::vector<std::string> All(const std::string& key) const;

    bool Empty() const { return entries.empty(); }
    size_t Size() const { return entries.size(); }
    const std::vector<Entry>& Entries() const { return entries; }

private:
    std::vector<Entry> entries;
};

#endif
