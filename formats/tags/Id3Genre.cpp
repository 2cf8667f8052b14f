/*
 * Translates ID3 genre numbers into names, and the text of a genre frame into a readable genre.
 * FromTcon separates a leading parenthesised number from what follows, has Number check the digits
 * and Name look them up. Text that yields no known number is returned unchanged, so nothing the
 * file says is lost.
 */
#include "formats/tags/Id3Genre.h"

#include <cctype>

namespace
{
// The position in this table is the genre number stored in files, so entries must not be sorted,
// removed or inserted in between. A new name goes at the end together with a larger kCount;
// raising kCount alone would leave null entries.
const char* const kNames[Id3Genre::kCount] = {
    "Blues",
    "Classic Rock",
    "Country",
    "Dance",
    "Disco",
    "Funk",
    "Grunge",
    "Hip-Hop",
    "Jazz",
    "Metal",
    "New Age",
    "Oldies",
    "Other",
    "Pop",
    "R&B",
    "Rap",
    "Reggae",
    "Rock",
    "Techno",
    "Industrial",
    "Alternative",
    "Ska",
    "Death Metal",
    "Pranks",
    "Soundtrack",
    "Euro-Techno",
    "Ambient",
    "Trip-Hop",
    "Vocal",
    "Jazz+Funk",
    "Fusion",
    "Trance",
    "Classical",
    "Instrumental",
    "Acid",
    "House",
    "Game",
    "Sound Clip",
    "Gospel",
    "Noise",
    "AlternRock",
    "Bass",
    "Soul",
    "Punk",
    "Space",
    "Meditative",
    "Instrumental Pop",
    "Instrumental Rock",
    "Ethnic",
    "Gothic",
    "Darkwave",
    "Techno-Industrial",
    "Electronic",
    "Pop-Folk",
    "Eurodance",
    "Dream",
    "Southern Rock",
    "Comedy",
    "Cult",
    "Gangsta",
    "Top 40",
    "Christian Rap",
    "Pop/Funk",
    "Jungle",
    "Native American",
    "Cabaret",
    "New Wave",
    "Psychadelic",
    "Rave",
    "Showtunes",
    "Trailer",
    "Lo-Fi",
    "Tribal",
    "Acid Punk",
    "Acid Jazz",
    "Polka",
    "Retro",
    "Musical",
    "Rock & Roll",
    "Hard Rock",
    "Folk",
    "Folk-Rock",
    "National Folk",
    "Swing",
    "Fast Fusion",
    "Bebob",
    "Latin",
    "Revival",
    "Celtic",
    "Bluegrass",
    "Avantgarde",
    "Gothic Rock",
    "Progressive Rock",
    "Psychedelic Rock",
    "Symphonic Rock",
    "Slow Rock",
    "Big Band",
    "Chorus",
    "Easy Listening",
    "Acoustic",
    "Humour",
    "Speech",
    "Chanson",
    "Opera",
    "Chamber Music",
    "Sonata",
    "Symphony",
    "Booty Bass",
    "Primus",
    "Porn Groove",
    "Satire",
    "Slow Jam",
    "Club",
    "Tango",
    "Samba",
    "Folklore",
    "Ballad",
    "Power Ballad",
    "Rhythmic Soul",
    "Freestyle",
    "Duet",
    "Punk Rock",
    "Drum Solo",
    "A capella",
    "Euro-House",
    "Dance Hall",
    "Goa",
    "Drum & Bass",
    "Club-House",
    "Hardcore",
    "Terror",
    "Indie",
    "BritPop",
    "Negerpunk",
    "Polsk Punk",
    "Beat",
    "Christian Gangsta",
    "Heavy Metal",
    "Black Metal",
    "Crossover",
    "Contemporary Christian",
    "Christian Rock",
    "Merengue",
    "Salsa",
    "Thrash Metal",
    "Anime",
    "JPop",
    "Synthpop",
    "Abstract",
    "Art Rock",
    "Baroque",
    "Bhangra",
    "Big Beat",
    "Breakbeat",
    "Chillout",
    "Downtempo",
    "Dub",
    "EBM",
    "Eclectic",
    "Electro",
    "Electroclash",
    "Emo",
    "Experimental",
    "Garage",
    "Global",
    "IDM",
    "Illbient",
    "Industro-Goth",
    "Jam Band",
    "Krautrock",
    "Leftfield",
    "Lounge",
    "Math Rock",
    "New Romantic",
    "Nu-Breakz",
    "Post-Punk",
    "Post-Rock",
    "Psytrance",
    "Shoegaze",
    "Space Rock",
    "Trop Rock",
    "World Music",
    "Neoclassical",
    "Audiobook",
    "Audio Theatre",
    "Neue Deutsche Welle",
    "Podcast",
    "Indie Rock",
    "G-Funk",
    "Dubstep",
    "Garage Rock",
    "Psybient",
};

// The number of a text made of 1 to 3 digits; -1 for any other text.
int Number(const std::string& text)
{
    // Three digits hold at most 999, so the sum below cannot overflow. Empty text is refused here,
    // as the loop would otherwise turn it into 0, a valid genre.
    if (text.empty() || text.size() > 3)
        return -1;
    int n = 0;
    for (char c : text)
    {
        // The cast is needed because isdigit is undefined for negative values, which a plain char
        // above 0x7F can have.
        if (!std::isdigit(static_cast<unsigned char>(c)))
            return -1;
        n = n * 10 + (c - '0');
    }
    return n;
}
}

const char* Id3Genre::Name(unsigned index)
{
    // The bound keeps any number from reading past the table; callers must handle the null.
    return index < kCount ? kNames[index] : nullptr;
}

std::string Id3Genre::FromTcon(const std::string& text)
{
    // ID3v2.3 writes "(n)" and may follow it with a refinement; ID3v2.4 the
    // number alone.
    std::string number = text;
    std::string rest;
    // Text without a leading parenthesis skips this block, so "17" is tried as a number whole and
    // gives "Rock". "()" is too short to enter and fails as a number later.
    if (text.size() > 2 && text[0] == '(')
    {
        const size_t close = text.find(')');
        if (close == std::string::npos)
            return text;
        // "(4)Eurodisco" splits into number "4" and rest "Eurodisco"; "(17)" leaves rest empty.
        number = text.substr(1, close - 1);
        rest = text.substr(close + 1);
    }
    const int n = Number(number);
    // The sign is tested before the cast, which would turn -1 into a huge index. Ruling out null
    // here matters too, since the return below builds a std::string from the name. Text such as
    // "(RX)" or a number past the table comes back whole, parentheses included.
    if (n < 0 || Name(static_cast<unsigned>(n)) == nullptr)
        return text;
    // "(17)(18)": more numbers, of which the first stands.
    return rest.empty() || rest[0] == '(' ? Name(static_cast<unsigned>(n)) : rest;
}
