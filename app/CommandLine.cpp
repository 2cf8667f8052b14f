#include "app/CommandLine.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <curl/curl.h>
#include <wx/filename.h>
#include <wx/log.h>

#include "app/FileNameEncoding.h"
#include "app/FileScanner.h"
#include "formats/io/HttpSource.h"
#include "report/ReportWriter.h"
#include "report/TextEncoding.h"

namespace
{
// Why standard output could not be written, in the user's words.
wxString WriteProblem(int error)
{
    switch (error)
    {
    case ENOSPC: return L"plus de place sur le périphérique";
    case EDQUOT: return L"quota de disque dépassé";
    case EFBIG: return L"fichier trop gros";
    case EBADF: return L"la sortie standard est fermée";
    case EPIPE: return L"le tube est fermé";
    case EIO: return L"erreur d'entrée-sortie";
    default: return wxString::Format(L"erreur système %d", error);
    }
}

// A message on standard error, then status 1: nothing that follows runs.
[[noreturn]] void Fail(const wxString& why)
{
    const std::string message = TextEncoding::ToLocal(L"vimetra : " + why + L"\n");
    const ssize_t written = ::write(STDERR_FILENO, message.data(), message.size());
    static_cast<void>(written);
    std::exit(1);
}

// One line for an input that could not be read, naming it as given; the
// run goes on.
void Warn(const std::string& input, const wxString& why)
{
    const std::string message =
        TextEncoding::ToLocal(L"vimetra : ") + input + TextEncoding::ToLocal(L" : " + why + L"\n");
    const ssize_t written = ::write(STDERR_FILENO, message.data(), message.size());
    static_cast<void>(written);
}

// A report that cannot be written must not pass for a complete run.
[[noreturn]] void OutputFailed(int error)
{
    Fail(L"écriture impossible sur la sortie standard (" + WriteProblem(error) + L")");
}

// Standard output unbuffered: one write per report with its separator, so
// that programs writing to the same pipe never cut into one another's
// reports.
void WriteOut(const std::string& bytes)
{
    const char* data = bytes.data();
    size_t left = bytes.size();
    while (left > 0)
    {
        const ssize_t written = ::write(STDOUT_FILENO, data, left);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            OutputFailed(written < 0 ? errno : EIO);
        data += written;
        left -= static_cast<size_t>(written);
    }
}

// A closed standard descriptor would be taken by the next file that the
// analysers open. Each closed one gets /dev/null read-only, so that a
// write to a closed standard output still fails, and says so.
void ReserveStandardDescriptors()
{
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd)
        if (::fcntl(fd, F_GETFD) < 0 && errno == EBADF && ::open("/dev/null", O_RDONLY) < 0)
            return;
}

// One argument: made absolute (a bare "~" is the home folder, as "~/" is)
// and scanned.
void ScanArgument(const wxString& argument, FileScanner& scanner, bool recursive)
{
    wxFileName name(argument == wxS("~") ? wxString(wxS("~/")) : argument);
    name.Normalize(wxPATH_NORM_ABSOLUTE | wxPATH_NORM_DOTS | wxPATH_NORM_TILDE);
    if (name.GetDirCount() > 0 || !name.GetFullName().empty())
        scanner.Scan(TextEncoding::PathBytes(name), recursive);
}
}

void PrintUsage(const char* programName)
{
    // The program's name as the bytes it was started with; the rest in the
    // character set of the locale, as the reports.
    const std::string text = TextEncoding::ToLocal(L"Utilisation :\n") + programName +
                             TextEncoding::ToLocal(L" [[options] fichier(s)]\n\n"
                                                   L"Options :\n"
                                                   L"    -h    --help      Affiche ce message d'aide\n"
                                                   L"    -x    --xml       Sortie au format XML au lieu de TXT\n"
                                                   L"    -j    --json      Sortie au format JSON au lieu de TXT\n"
                                                   L"    -t    --tags      Ajoute les tags, la langue et le titre des pistes\n"
                                                   L"    -r                Mode récursif\n\n");
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::exit(0);
}

void RunCommandLine(int argc, char** argv)
{
    ReserveStandardDescriptors();
    FileNameEncoding::Install();
    // The toolkit's file classes log failures in their own words; the
    // command line skips what it cannot read without a message.
    wxLog::EnableLogging(false);
    // Text reports use the user's character set; numbers never depend on
    // the locale, so only LC_CTYPE is taken from the environment.
    std::setlocale(LC_CTYPE, "");

    bool recursive = false;
    bool xml = false;
    bool json = false;
    bool tags = false;
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "-h") == 0 || std::strcmp(argv[i], "--help") == 0)
            PrintUsage(argv[0]);
    for (int i = 1; i < argc; ++i)
    {
        if (std::strcmp(argv[i], "-r") == 0)
            recursive = true;
        if (std::strcmp(argv[i], "--xml") == 0 || std::strcmp(argv[i], "-x") == 0)
            xml = true;
        if (std::strcmp(argv[i], "--json") == 0 || std::strcmp(argv[i], "-j") == 0)
            json = true;
        if (std::strcmp(argv[i], "--tags") == 0 || std::strcmp(argv[i], "-t") == 0)
            tags = true;
    }
    if (xml && json)
        Fail(L"les options -x et -j s'excluent : choisissez XML ou JSON");

    bool urls = false;
    for (int i = 1; i < argc; ++i)
        urls = urls || HttpSource::IsUrl(argv[i]);
    if (urls)
        curl_global_init(CURL_GLOBAL_DEFAULT);

    const ReportWriter& writer = json ? ReportWriter::Json() : xml ? ReportWriter::Xml() : ReportWriter::Text();
    FileScanner scanner(writer, WriteOut, tags);
    WriteOut(writer.begin);
    // Every argument is tried as a path, option words included; an http://
    // or https:// address is read from its server (never walked).
    bool failed = false;
    for (int i = 1; i < argc; ++i)
    {
        if (!HttpSource::IsUrl(argv[i]))
        {
            ScanArgument(TextEncoding::FileNameFromBytes(argv[i]), scanner, recursive);
            continue;
        }
        const wxString why = scanner.ReportUrl(argv[i]);
        if (!why.empty())
        {
            Warn(argv[i], why);
            failed = true;
        }
    }
    WriteOut(writer.end);
    std::exit(failed ? 1 : 0);
}
