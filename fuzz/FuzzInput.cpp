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
#include "model/CMediaInfo.h"
#include "report/TextReport.h"
#include "report/XmlReport.h"

namespace
{
const char* const kChain = "chain";

std::string XmlProblem(const std::string& element)
{
    const std::string document = std::string(XmlDeclaration) + "<vimetra>\n" + element + "</vimetra>\n";
    XML_Parser parser = XML_ParserCreate(nullptr);
    std::string problem;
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
        ogm.SetWholeScanLimit(0);
        if (ogm.Claim(probed.Head()))
            ogm.Analyse(nullptr);
    }
    const std::string problem = ReportProblem(name, ends);
    return problem.empty() ? problem : problem + " (both ends)";
}

std::string RunNamed(const std::string& target, const std::string& bytes, const wxFileName& name)
{
    MemorySource source(bytes);
    std::unique_ptr<CMediaInfo> info;
    bool recognised = false;
    if (target == kChain)
    {
        CAnalyser analyser;
        recognised = analyser.AnalyseSource(source);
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
        recognised = format->Claim(probed.Head()) && format->Analyse(nullptr);
    }
    // A recognised file always has a type; a failed analysis still leaves a
    // record that must render, so both are reported on.
    if (recognised && info->GetType()[0] == '\0')
        return "recognised without a type";
    if (target == "ogm")
    {
        MemorySource again(bytes);
        const std::string problem = OggAtBothEnds(again, name);
        if (!problem.empty())
            return problem;
    }
    return ReportProblem(name, *info);
}
}

std::vector<std::string> FuzzInput::Targets()
{
    std::vector<std::string> targets{kChain};
    for (const FormatRow& row : FormatRegistry::Rows())
        targets.push_back(row.fuzzTarget);
    return targets;
}

bool FuzzInput::IsTarget(const std::string& name)
{
    return name == kChain || FormatRegistry::FindByFuzzTarget(name) != nullptr;
}

std::string FuzzInput::RunFile(const std::string& target, const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return "cannot read " + path;
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return RunNamed(target, bytes, wxFileName(wxString::FromUTF8(path.c_str())));
}

std::string FuzzInput::Run(const std::string& target, const uint8_t* data, size_t size)
{
    // The name only labels the reports.
    return RunNamed(target, std::string(reinterpret_cast<const char*>(data), size),
                    wxFileName(wxS("/fuzz/input.bin")));
}
