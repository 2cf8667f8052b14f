/*
 * Reads the toolbar images as XPM text with a small parser, checks their header, colour table and
 * pixels against expected counts, then loads an icon through IconResource. Parse only splits the
 * text up; the test makes sure of the row sizes before it cuts the rows into pixel codes.
 */
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/bitmap.h>
#include <wx/image.h>

#include "gui/IconResource.h"
#include "tests/TestFiles.h"

namespace
{
struct Xpm
{
    int width = 0, height = 0, colours = 0, charsPerPixel = 0;
    std::map<std::string, std::string> table;  // code -> colour
    std::vector<std::string> rows;
};

// The quoted strings of an XPM file, in order.
Xpm Parse(const std::string& text)
{
    std::vector<std::string> strings;
    for (size_t at = text.find('"'); at != std::string::npos; at = text.find('"', at + 1))
    {
        const size_t end = text.find('"', at + 1);
        strings.push_back(text.substr(at + 1, end - at - 1));
        // Moving to the closing quote makes the next search start after it; otherwise that quote
        // would be taken for the opening of another string.
        at = end;
    }
    Xpm xpm;
    if (strings.empty())
        return xpm;
    std::istringstream(strings[0]) >> xpm.width >> xpm.height >> xpm.colours >> xpm.charsPerPixel;
    for (int i = 1; i <= xpm.colours && i < static_cast<int>(strings.size()); ++i)
    {
        const std::string& line = strings[i];
        const std::string code = line.substr(0, xpm.charsPerPixel);
        // The search starts after the code, which may itself hold a space or a c: in " c c
        // #FF0000" with two characters per pixel, the code is " c" and the colour "#FF0000".
        const size_t c = line.find(" c ", xpm.charsPerPixel);
        xpm.table[code] = c == std::string::npos ? std::string() : line.substr(c + 3);
    }
    // String 0 is the header and the colour table follows it, so with 60 colours the pixel rows
    // start at string 61.
    xpm.rows.assign(strings.begin() + 1 + xpm.colours, strings.end());
    return xpm;
}
}

// The toolbar images and the window icon: 32x32, transparent background,
// and the colour counts (the "None" entry included) and characters per
// pixel that they are meant to have.
TEST(ToolImages, HaveTheirSizeColoursAndTransparentBackground)
{
    const struct
    {
        const char* name;
        int colours;
        int charsPerPixel;
    } images[] = {{"open", 429, 2}, {"close", 98, 2}, {"save", 126, 2}, {"about", 60, 1}, {"video", 256, 2}};
    for (const auto& image : images)
    {
        SCOPED_TRACE(image.name);
        const Xpm xpm =
            Parse(TestFiles::ReadFile(TestFiles::Data(std::string("../../gui/images/") + image.name + ".xpm")));
        EXPECT_EQ(32, xpm.width);
        EXPECT_EQ(32, xpm.height);
        EXPECT_EQ(image.colours, xpm.colours);
        EXPECT_EQ(image.charsPerPixel, xpm.charsPerPixel);
        // A repeated code overwrites its entry in the map, which leaves the table smaller than the
        // declared count.
        ASSERT_EQ(static_cast<size_t>(image.colours), xpm.table.size()) << "codes are distinct";
        std::set<std::string> values;
        for (const auto& entry : xpm.table)
            values.insert(entry.second);
        EXPECT_EQ(xpm.table.size(), values.size()) << "colours are distinct";
        ASSERT_EQ(32u, xpm.rows.size());
        std::set<std::string> used;
        for (const std::string& row : xpm.rows)
        {
            // With two characters per pixel a row is 64 characters long; the exact length keeps
            // substr on whole codes.
            ASSERT_EQ(static_cast<size_t>(32 * image.charsPerPixel), row.size());
            for (size_t x = 0; x < row.size(); x += image.charsPerPixel)
                used.insert(row.substr(x, image.charsPerPixel));
        }
        EXPECT_EQ(static_cast<size_t>(image.colours), used.size()) << "every colour is used";
        const std::string corner = xpm.rows[0].substr(0, image.charsPerPixel);
        EXPECT_EQ("None", xpm.table.at(corner)) << "the background is transparent";
    }

    // What the program loads from the compiled-in data.
    const wxIcon icon = IconResource::Load(wxS("video"));
    ASSERT_TRUE(icon.IsOk());
    EXPECT_EQ(32, icon.GetWidth());
    EXPECT_EQ(32, icon.GetHeight());
    // A name outside the list above must give an icon that is not OK, not some default picture.
    EXPECT_FALSE(IconResource::Load(wxS("audio")).IsOk());
}
