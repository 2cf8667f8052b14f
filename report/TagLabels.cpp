/*
 * Finds a tag key's French label or XML element in one table, so both reports treat the same keys
 * as common.
 */
#include "report/TagLabels.h"

#include "model/TagList.h"

namespace
{
struct Row
{
    const char* key;
    const wchar_t* text;
    const char* element;
};

// The last column is written into the XML unescaped as an element name, so it holds no space or
// apostrophe.
constexpr Row Rows[] = {
    {TagKey::Title, L"Titre", "titre"},
    {TagKey::Artist, L"Artiste", "artiste"},
    {TagKey::Album, L"Album", "album"},
    {TagKey::AlbumArtist, L"Artiste de l'album", "artiste-album"},
    {TagKey::Date, L"Date", "date"},
    {TagKey::Track, L"Piste", "piste"},
    {TagKey::Disc, L"Disque", "disque"},
    {TagKey::Genre, L"Genre", "genre"},
    {TagKey::Comment, L"Commentaire", "commentaire"},
    {TagKey::Composer, L"Compositeur", "compositeur"},
    {TagKey::Encoder, L"Encodeur", "encodeur"},
};

// Scans for an exact, case-sensitive match; an unlisted key gives null, which both methods pass
// on.
const Row* Find(const std::string& key)
{
    for (const Row& row : Rows)
        if (key == row.key)
            return &row;
    return nullptr;
}
}

const wchar_t* TagLabels::Text(const std::string& key)
{
    const Row* row = Find(key);
    return row != nullptr ? row->text : nullptr;
}

const char* TagLabels::Element(const std::string& key)
{
    const Row* row = Find(key);
    return row != nullptr ? row->element : nullptr;
}
