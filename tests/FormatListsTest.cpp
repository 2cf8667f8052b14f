// The lists of formats that live outside the registry, in files that the
// program does not read: each must name exactly the registry's rows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "formats/FormatRegistry.h"
#include "fuzz/FuzzInput.h"
#include "tests/TestFiles.h"

namespace
{
// The path climbs from the fuzz directory, a string fixed at compile time, to its parent, so the
// tests work from whatever directory they are started in.
std::string ProjectFile(const std::string& name)
{
    return TestFiles::ReadFile(std::string(VIMETRA_FUZZ_DIR) + "/../" + name);
}

// Splits at '\n' and drops it; a last line without one is kept, and a final '\n' adds no empty
// line.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// The texts between double quotes.
std::set<std::string> Quoted(const std::string& text)
{
    std::set<std::string> quoted;
    for (size_t open = text.find('"'); open != std::string::npos; open = text.find('"', open + 1))
    {
        const size_t close = text.find('"', open + 1);
        if (close == std::string::npos)
            break;
        quoted.insert(text.substr(open + 1, close - open - 1));
        // Resuming behind the closing quote keeps the pairs apart: "a", "b" gives a and b, where
        // going on from the opening quote would also take the comma between them. A quote without
        // a partner ends the search.
        open = close;
    }
    return quoted;
}
}

TEST(FormatLists, DesktopEntryDeclaresTheMimeTypesOfEveryRow)
{
    std::set<std::string> registry;
    for (const FormatRow& row : FormatRegistry::Rows())
        registry.insert(row.mimeTypes.begin(), row.mimeTypes.end());

    // A vector, unlike the registry's set, keeps repeats: the sets compare the contents, the sizes
    // then show a type listed twice. Rows of the registry may share a type.
    std::vector<std::string> declared;
    for (const std::string& line : Lines(ProjectFile("docs/vimetra.desktop")))
    {
        if (line.rfind("MimeType=", 0) != 0)
            continue;
        // 9 is the length of "MimeType="; a closing ';' yields no empty type.
        std::istringstream list(line.substr(9));
        for (std::string type; std::getline(list, type, ';');)
            declared.push_back(type);
    }
    EXPECT_EQ(registry, std::set<std::string>(declared.begin(), declared.end()));
    EXPECT_EQ(registry.size(), declared.size()) << "a type declared twice";
}

// README's table of formats: one line per row, which starts its first
// column with the row's name ("MPEG audio (MPEG-1, 2 and 2.5, ...)") and
// quotes exactly the row's type texts in its second.
TEST(FormatLists, ReadmeTableHasOneLinePerRow)
{
    const std::vector<std::string> lines = Lines(ProjectFile("README.md"));
    const auto header = std::find(lines.begin(), lines.end(), "| files | types reported |");
    ASSERT_NE(lines.end(), header);
    std::vector<std::string> table;
    // Two lines on, past the header and the rule below it; the table ends at the first line that
    // does not start with "| ".
    for (auto line = header + 2; line != lines.end() && line->rfind("| ", 0) == 0; ++line)
        table.push_back(*line);

    std::vector<bool> matched(table.size(), false);
    for (const FormatRow& row : FormatRegistry::Rows())
    {
        const std::set<std::string> types(row.types.begin(), row.types.end());
        int lines = 0;
        for (size_t i = 0; i < table.size(); ++i)
        {
            // The whole name: "AIFF" does not name the line of "AIFF-C".
            const std::string name = std::string("| ") + row.name;
            const size_t middle = table[i].find(" | ");
            // The prefix test comes first: once it holds, the index name.size() is at most the
            // line's length, where a string gives '\0'.
            if (table[i].rfind(name, 0) != 0 || middle == std::string::npos ||
                std::isalnum(static_cast<unsigned char>(table[i][name.size()])) || table[i][name.size()] == '-')
                continue;
            ++lines;
            matched[i] = true;
            EXPECT_EQ(types, Quoted(table[i].substr(middle))) << table[i];
        }
        EXPECT_EQ(1, lines) << row.name;
    }
    // The other direction: a line left over from a row since renamed or removed.
    for (size_t i = 0; i < table.size(); ++i)
        EXPECT_TRUE(matched[i]) << "no row of the registry for: " << table[i];
}

TEST(FormatLists, FuzzTargetsAreTheChainEveryRowsAndTags)
{
    const std::string cmake = ProjectFile("fuzz/CMakeLists.txt");
    const size_t start = cmake.find("foreach(target");
    ASSERT_NE(std::string::npos, start);
    const size_t end = cmake.find(')', start);
    // 14 is the length of "foreach(target": from "foreach(target chain tags)" the stream reads
    // chain and tags, across line breaks too.
    std::istringstream list(cmake.substr(start + 14, end - start - 14));
    std::vector<std::string> built;
    for (std::string target; list >> target;)
        built.push_back(target);

    std::vector<std::string> expected = {"chain"};
    for (const FormatRow& row : FormatRegistry::Rows())
        expected.push_back(row.fuzzTarget);
    expected.push_back("tags");
    // Compared before the sort, so Targets() must keep this order; the CMake list may have
    // another, but no repeats or gaps.
    EXPECT_EQ(expected, FuzzInput::Targets());
    std::sort(built.begin(), built.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(expected, built);
}
