/*
 * Runs one input through a named target and returns the first problem found as text, or an empty
 * string when there is none. RunFile and Run both end in RunNamed, which picks the tag parsers,
 * the whole analyser or a single format from the registry. The analysing targets fill a record
 * that is then rendered as text and XML, so the reports are tested with whatever the input
 * produced. The tag parsers get the raw bytes directly and are judged by tag count and UTF-8
 * validity.
 */
#include "fuzz/FuzzInput.h"

#include <fstream>
#include <iterator>
#include <memory>

#include <expat.h>
#include <wx/filename.h>

#include "formats/CAnalyser.h"
#include "formats/CFormat.h"
#include "formats/ogg/COgm.h"
#include "formats/FormatRegistry.h"
#include "formats/ProbedFile.h"
#include "formats/io/MemorySource.h"
#include "formats/tags/AiffTextChunk.h"
#include "formats/tags/ApeTag.h"
#include "formats/tags/Id3Genre.h"
#include "formats/tags/Id3v1Tag.h"
#include "formats/tags/Id3v2Frames.h"
#include "formats/tags/RiffInfoList.h"
#include "formats/tags/TagText.h"
#include "formats/tags/VorbisComment.h"
#include "model/CMediaInfo.h"
#include "model/TagList.h"
#include "report/TextReport.h"
#include "report/XmlReport.h"

namespace
{
// The two targets that have no row in the format registry. RunNamed tests for them before it looks
// a name up there, so another name of this kind needs its own branch.
const char* const kChain = "chain";
const char* const kTags = "tags";

// What is wrong with tags that a parser made: more than its bound, or a
// key or value that is no UTF-8.
std::string TagProblem(const char* parser, const TagList& tags, size_t bound)
{
    // The bound itself is allowed: with a bound of 1024, 1024 tags pass and 1025 are reported.
    if (tags.Size() > bound)
        return std::string(parser) + ": " + std::to_string(tags.Size()) + " tags";
    for (const TagList::Entry& e : tags.Entries())
    {
        // Keys are tested as well as values, since a parser may take a key from the input, as
        // VorbisComment does with names outside its table.
        for (const std::string* text : {&e.first, &e.second})
        {
            if (!TagText::IsUtf8(reinterpret_cast<const unsigned char*>(text->data()), text->size()))
                return std::string(parser) + ": a text that is no UTF-8";
        }
    }
    return std::string();
}

// The bytes handed to every tag parser as the structure it reads.
std::string RunTagParsers(const std::string& bytes)
{
    const unsigned char* data = reinterpret_cast<const unsigned char*>(bytes.data());
    const size_t size = bytes.size();
    std::string problem;
    // Keeps the first problem: once one is set, later calls leave it alone, so the message names
    // the earliest parser that failed.
    const auto check = [&](const char* parser, const TagList& tags, size_t bound) {
        if (problem.empty())
            problem = TagProblem(parser, tags, bound);
    };

    TagList id3v2;
    Id3v2Frames::Parse(data, size, id3v2);
    check("ID3v2", id3v2, Id3v2Frames::kMaxTags);

    Id3v1Tag v1;
    TagList id3v1;
    if (v1.Parse(data, size))
        v1.AddTo(id3v1);
    check("ID3v1", id3v1, 7);

    // APE items from the start under the largest count, both versions; a
    // footer in the last 32 bytes with its own count.
    for (uint32_t version : {1000u, 2000u})
    {
        // Each version starts with a fresh tag and list, so the bound applies to one run and not
        // to the sum of both.
        ApeTag ape;
        ape.version = version;
        ape.count = 0xFFFFFFFFu;
        TagList items;
        ape.ParseItems(data, size, items);
        check("APE items", items, ApeTag::kMaxTags);
    }
    ApeTag footer;
    // The size test has to come first: with fewer bytes than a footer, the pointer would lie
    // before the buffer.
    if (size >= ApeTag::kFooterSize && footer.ParseFooter(data + size - ApeTag::kFooterSize, ApeTag::kFooterSize))
    {
        TagList items;
        // The footer's own bytes are kept out of the range given as items.
        footer.ParseItems(data, size - ApeTag::kFooterSize, items);
        check("APE tag", items, ApeTag::kMaxTags);
    }

    VorbisComment comment;
    comment.Parse(data, size);
    check("Vorbis comment", comment.tags, VorbisComment::kMaxTags);
    // The language is a field of its own beside the tag list, so the check above does not cover
    // it.
    if (!TagText::IsUtf8(reinterpret_cast<const unsigned char*>(comment.language.data()), comment.language.size()))
        return "Vorbis comment: a language that is no UTF-8";

    TagList info;
    RiffInfoList::Parse(data, size, info);
    check("RIFF INFO", info, RiffInfoList::kMaxTags);

    TagList text;
    AiffTextChunk::Parse("ANNO", data, size, text);
    check("AIFF text", text, 1);

    // The text decoders on their own, and the genre of a TCON text.
    TagList decoded;
    decoded.Add("latin1", TagText::FromLatin1(data, size));
    decoded.Add("utf8", TagText::FromUtf8(data, size));
    decoded.Add("either", TagText::FromUtf8OrLatin1(data, size));
    decoded.Add("utf16le", TagText::FromUtf16(data, size, false));
    decoded.Add("utf16be", TagText::FromUtf16(data, size, true));
    decoded.Add("genre", Id3Genre::FromTcon(TagText::FromUtf8(data, size)));
    // The bound is the number of Add calls above; another decoder added there must raise it.
    check("text decoders", decoded, 6);
    return problem;
}

// Wraps the report's element in a declaration and one root element, as a document needs, and lets
// expat parse it. Returns expat's message, or an empty string when the XML is well formed.
std::string XmlProblem(const std::string& element)
{
    const std::string document = std::string(XmlDeclaration) + "<vimetra>\n" + element + "</vimetra>\n";
    XML_Parser parser = XML_ParserCreate(nullptr);
    std::string problem;
    // The last argument marks the end of the document, so an element left open is an error too.
    // The message is copied into problem before the parser is freed.
    if (XML_Parse(parser, document.data(), static_cast<int>(document.size()), 1) == XML_STATUS_ERROR)
        problem = std::string("XML report does not parse: ") + XML_ErrorString(XML_GetErrorCode(parser));
    XML_ParserFree(parser);
    return problem;
}

// The reports without and with the tags (-t), which hold texts the file
// gave.
std::string ReportProblem(const wxFileName& name, const CMediaInfo& info)
{
    if (TextReport(name, info).empty() || TextReport(name, info, true).empty())
        return "empty text report";
    const std::string problem = XmlProblem(XmlReport(name, info));
    return problem.empty() ? XmlProblem(XmlReport(name, info, true)) : problem;
}

// The Ogg analyser as it reads large files, at both ends, whatever the
// input's size.
std::string OggAtBothEnds(ByteSource& source, const wxFileName& name)
{
    const ProbedFile probed(source);
    CMediaInfo ends;
    {
        COgm ogm(&ends);
        // A limit of 0 selects reading at both ends even for a tiny input, which would otherwise
        // be scanned whole.
        ogm.SetWholeScanLimit(0);
        if (ogm.Claim(probed.Head()))
            ogm.Analyse(nullptr);
    }
    const std::string problem = ReportProblem(name, ends);
    // The suffix tells this pass from the ordinary one, whose problems are worded the same.
    return problem.empty() ? problem : problem + " (both ends)";
}

// Returns an empty string for an input that was merely not recognised: that is no problem in
// itself, and its record is still rendered.
std::string RunNamed(const std::string& target, const std::string& bytes, const wxFileName& name)
{
    if (target == kTags)
        return RunTagParsers(bytes);
    MemorySource source(bytes);
    std::unique_ptr<CMediaInfo> info;
    bool recognised = false;
    if (target == kChain)
    {
        CAnalyser analyser;
        recognised = analyser.AnalyseSource(source);
        // From here info owns the record, which is used after the analyser has gone out of scope.
        info.reset(analyser.GetInfo());
    }
    else
    {
        const FormatRow* row = FormatRegistry::FindByFuzzTarget(target);
        if (row == nullptr)
            return "no such fuzz target: " + target;
        info.reset(new CMediaInfo);
        const ProbedFile probed(source);
        const std::unique_ptr<CFormat> format = row->make(info.get());
        // Analyse runs only when the format has claimed the head, because Open sets what Analyse
        // relies on, such as the start offset in CTta.
        recognised = format->Claim(probed.Head()) && format->Analyse(nullptr);
    }
    // A recognised file always has a type; a failed analysis still leaves a
    // record that must render, so both are reported on.
    if (recognised && info->GetType()[0] == '\0')
        return "recognised without a type";
    if (target == "ogm")
    {
        // The second Ogg pass gets its own source and record, so it takes nothing over from the
        // first.
        MemorySource again(bytes);
        const std::string problem = OggAtBothEnds(again, name);
        if (!problem.empty())
            return problem;
    }
    return ReportProblem(name, *info);
}
}

// Lists the whole chain first, then the formats in registry order, then the tag parsers.
std::vector<std::string> FuzzInput::Targets()
{
    std::vector<std::string> targets{kChain};
    for (const FormatRow& row : FormatRegistry::Rows())
        targets.push_back(row.fuzzTarget);
    targets.push_back(kTags);
    return targets;
}

bool FuzzInput::IsTarget(const std::string& name)
{
    // Has to accept the same names that Targets lists and RunNamed handles.
    return name == kChain || name == kTags || FormatRegistry::FindByFuzzTarget(name) != nullptr;
}

std::string FuzzInput::RunFile(const std::string& target, const std::string& path)
{
    // Binary mode keeps the bytes as they are on platforms that translate line ends.
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return "cannot read " + path;
    // The parentheses around the first iterator keep this from being read as a function
    // declaration. An empty file gives an empty string and is run like other input.
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return RunNamed(target, bytes, wxFileName(wxString::FromUTF8(path.c_str())));
}

std::string FuzzInput::Run(const std::string& target, const uint8_t* data, size_t size)
{
    // The name only labels the reports.
    return RunNamed(target, std::string(reinterpret_cast<const char*>(data), size),
                    wxFileName(wxS("/fuzz/input.bin")));
}
