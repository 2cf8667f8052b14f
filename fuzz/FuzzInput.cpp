#include "fuzz/FuzzInput.h"

#include <unistd.h>

#include <cstdio>
#include <memory>

#include <expat.h>
#include <wx/filename.h>

#include "formats/CAnalyser.h"
#include "formats/CAsf.h"
#include "formats/CAiff.h"
#include "formats/CAvi.h"
#include "formats/CFlac.h"
#include "formats/CMatroska.h"
#include "formats/CIsoMedia.h"
#include "formats/CMp3.h"
#include "formats/COgm.h"
#include "formats/CWave.h"
#include "model/CMediaInfo.h"
#include "report/TextReport.h"
#include "report/XmlReport.h"

namespace
{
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

template <class Format>
bool RunFormat(CMediaInfo& info, const wxString& path)
{
    Format format(&info);
    return format.Open(path) && format.Analyse(nullptr, nullptr, nullptr);
}

// The Ogg analyser as it reads large files, at both ends, whatever the
// input's size.
bool RunOggAtBothEnds(CMediaInfo& info, const wxString& path)
{
    COgm ogm(&info);
    ogm.SetWholeScanLimit(0);
    return ogm.Open(path) && ogm.Analyse(nullptr, nullptr, nullptr);
}
}

bool FuzzInput::TargetFromName(const std::string& name, Target& target)
{
    if (name == "chain")
        target = Chain;
    else if (name == "avi")
        target = Avi;
    else if (name == "ogm")
        target = Ogm;
    else if (name == "mp3")
        target = Mp3;
    else if (name == "asf")
        target = Asf;
    else if (name == "flac")
        target = Flac;
    else if (name == "wave")
        target = Wave;
    else if (name == "aiff")
        target = Aiff;
    else if (name == "matroska")
        target = Matroska;
    else if (name == "iso")
        target = Iso;
    else
        return false;
    return true;
}

std::string FuzzInput::RunFile(Target target, const std::string& path)
{
    const wxFileName name(wxString::FromUTF8(path.c_str()));
    std::unique_ptr<CMediaInfo> info;
    bool recognised = false;
    if (target == Chain)
    {
        CAnalyser analyser;
        recognised = analyser.AnalyseFile(name, nullptr, nullptr, nullptr);
        info.reset(analyser.GetInfo());
    }
    else
    {
        info.reset(new CMediaInfo);
        const wxString full = name.GetFullPath();
        if (target == Avi)
            recognised = RunFormat<CAvi>(*info, full);
        else if (target == Ogm)
            recognised = RunFormat<COgm>(*info, full);
        else if (target == Asf)
            recognised = RunFormat<CAsf>(*info, full);
        else if (target == Flac)
            recognised = RunFormat<CFlac>(*info, full);
        else if (target == Wave)
            recognised = RunFormat<CWave>(*info, full);
        else if (target == Aiff)
            recognised = RunFormat<CAiff>(*info, full);
        else if (target == Matroska)
            recognised = RunFormat<CMatroska>(*info, full);
        else if (target == Iso)
            recognised = RunFormat<CIsoMedia>(*info, full);
        else
            recognised = RunFormat<CMp3>(*info, full);
    }
    // A recognised file always has a type; a failed analysis still leaves a
    // record that must render, so both are reported on.
    if (recognised && info->GetType()[0] == '\0')
        return "recognised without a type";
    if (target == Ogm)
    {
        CMediaInfo ends;
        RunOggAtBothEnds(ends, name.GetFullPath());
        if (TextReport(name, ends).empty())
            return "empty text report (both ends)";
        const std::string problem = XmlProblem(XmlReport(name, ends));
        if (!problem.empty())
            return problem + " (both ends)";
    }
    const std::string text = TextReport(name, *info);
    if (text.empty())
        return "empty text report";
    return XmlProblem(XmlReport(name, *info));
}

std::string FuzzInput::Run(Target target, const uint8_t* data, size_t size)
{
    static const std::string path = "/dev/shm/vimetra-fuzz-" + std::to_string(getpid()) + ".bin";
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return "cannot write " + path;
    if (size > 0)
        std::fwrite(data, 1, size, file);
    std::fclose(file);
    const std::string problem = RunFile(target, path);
    std::remove(path.c_str());
    return problem;
}
