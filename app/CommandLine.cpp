#include "app/CommandLine.h"

#include <sys/stat.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include <wx/dir.h>
#include <wx/file.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/log.h>

#include "app/FileNameEncoding.h"
#include "formats/CAnalyser.h"
#include "model/CMediaInfo.h"
#include "report/Report.h"
#include "report/TextEncoding.h"

namespace
{
// Directories on the way down from a walked argument, by device and inode,
// so that a symbolic link back to one of them is not followed again.
using DirectoryId = std::pair<dev_t, ino_t>;

void ReportFile(const wxFileName& name, bool xml)
{
    CAnalyser analyser;
    const bool recognised = analyser.AnalyseFile(name, nullptr, nullptr, nullptr);
    const std::unique_ptr<CMediaInfo> info(analyser.GetInfo());
    if (!recognised)
        return;

    wxFile out(1);
    WriteReport(out, xml ? ReportXml : ReportText, name, *info);
    if (!xml)
    {
        static const std::string separator = TextEncoding::ToLocal("\n\n-----\n\n");
        out.Write(separator.data(), separator.size());
    }
    out.Detach();
}

void Process(const wxString& path, bool xml, bool recursive, std::vector<DirectoryId>& ancestors)
{
    wxFileName name(path);
    name.Normalize(wxPATH_NORM_ABSOLUTE | wxPATH_NORM_DOTS | wxPATH_NORM_TILDE);
    const bool valid = name.GetDirCount() > 0 || !name.GetFullName().empty();
    if (!valid)
        return;

    const std::string bytes = TextEncoding::PathBytes(name);
    struct stat status;
    if (::stat(bytes.c_str(), &status) != 0)
        return;

    if (S_ISDIR(status.st_mode))
    {
        if (!recursive)
            return;
        const DirectoryId id(status.st_dev, status.st_ino);
        for (const DirectoryId& ancestor : ancestors)
            if (ancestor == id)
                return;

        wxString directory = name.GetFullPath();
        if (directory.empty() || directory.Last() != wxFileName::GetPathSeparator())
            directory += wxFileName::GetPathSeparator();
        wxDir dir;
        if (!dir.Open(directory))
            return;

        ancestors.push_back(id);
        wxString entry;
        for (bool more = dir.GetFirst(&entry, wxEmptyString, wxDIR_FILES | wxDIR_DIRS | wxDIR_HIDDEN); more;
             more = dir.GetNext(&entry))
            Process(directory + entry, xml, recursive, ancestors);
        ancestors.pop_back();
        return;
    }

    ReportFile(name, xml);
}
}

void ProcessPath(const wxString& path, bool xml, bool recursive)
{
    std::vector<DirectoryId> ancestors;
    Process(path, xml, recursive, ancestors);
}

void PrintUsage(const char* programName)
{
    std::fprintf(stderr, "Utilisation :\n");
    std::fprintf(stderr, "%s %s", programName, "[[options] fichier(s)]\n\n");
    std::fprintf(stderr, "Options :\n");
    std::fprintf(stderr, "    -h    --help      Affiche ce message d'aide\n");
    std::fprintf(stderr, "    -x    --xml       Sortie au format XML au lieu de TXT\n");
    std::fprintf(stderr, "    -r                Mode r\xE9" "cursif\n\n");
    std::exit(0);
}

void RunCommandLine(int argc, char** argv)
{
    // The toolkit's file and directory classes log failures in their own
    // words; the command line skips what it cannot read without a message.
    wxLog::EnableLogging(false);
    // Text reports use the user's character set; numbers never depend on
    // the locale, so only LC_CTYPE is taken from the environment.
    std::setlocale(LC_CTYPE, "");

    bool recursive = false;
    bool xml = false;
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "-h") == 0 || std::strcmp(argv[i], "--help") == 0)
            PrintUsage(argv[0]);
    for (int i = 1; i < argc; ++i)
    {
        if (std::strcmp(argv[i], "-r") == 0)
            recursive = true;
        if (std::strcmp(argv[i], "--xml") == 0 || std::strcmp(argv[i], "-x") == 0)
            xml = true;
    }

    if (xml)
    {
        std::fputs("<?xml version=\"1.0\"?>\n", stdout);
        std::fputs("<vimetra>\n", stdout);
        std::fflush(stdout);
    }
    // Every argument is tried as a path, option words included.
    for (int i = 1; i < argc; ++i)
        ProcessPath(FileNameEncoding::FromBytes(argv[i]), xml, recursive);
    if (xml)
        std::fputs("</vimetra>\n", stdout);
    std::exit(0);
}
