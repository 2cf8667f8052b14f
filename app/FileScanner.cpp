#include "app/FileScanner.h"

#include <cstdlib>
#include <memory>
#include <utility>

#include <wx/filename.h>

#include "app/FolderWalker.h"
#include "formats/CAnalyser.h"
#include "formats/io/FileSource.h"
#include "formats/io/HttpClient.h"
#include "formats/io/HttpSource.h"
#include "model/CMediaInfo.h"
#include "report/ReportWriter.h"
#include "report/TextEncoding.h"

namespace
{
// VIMETRA_HTTP_STALL: the seconds a request may receive nothing (1 to 3600),
// 20 when unset or out of range.
HttpClient::Limits HttpLimits()
{
    HttpClient::Limits limits;
    if (const char* value = std::getenv("VIMETRA_HTTP_STALL"))
    {
        char* end = nullptr;
        const long seconds = std::strtol(value, &end, 10);
        if (end != value && *end == '\0' && seconds >= 1 && seconds <= 3600)
            limits.stallSeconds = seconds;
    }
    return limits;
}
}

FileScanner::FileScanner(const ReportWriter& writer, Output output, bool tags)
    : writer(writer), output(std::move(output)), tags(tags)
{
}

FileScanner::~FileScanner() = default;

void FileScanner::Scan(const std::string& absolute, bool recursive)
{
    FolderWalker walker([this](int folder, const std::string& name, const std::string& path) {
        Report(folder, name, path);
    });
    walker.Run(absolute, recursive);
}

void FileScanner::Report(int folder, const std::string& name, const std::string& path)
{
    CAnalyser analyser;
    bool recognised;
    {
        // One descriptor per file, held only while the file is read.
        const std::unique_ptr<FileSource> file = FileSource::OpenAt(folder, name);
        recognised = file != nullptr && analyser.AnalyseSource(*file);
    }
    const std::unique_ptr<CMediaInfo> info(analyser.GetInfo());
    if (recognised)
    {
        output(writer.Record(wxFileName(TextEncoding::FileNameFromBytes(path.c_str())), *info, !reported, tags));
        reported = true;
    }
}

wxString FileScanner::ReportUrl(const std::string& url)
{
    if (!http)
        http = std::make_unique<HttpClient>(HttpLimits());
    CAnalyser analyser;
    HttpSource source(*http, url);
    const bool recognised = !source.Failed() && analyser.AnalyseSource(source);
    const std::unique_ptr<CMediaInfo> info(analyser.GetInfo());
    // A request that failed halfway leaves a record of what was read: it is
    // not the file's, so it is not reported.
    if (source.Failed())
        return source.Problem();
    if (recognised)
    {
        output(writer.Record(ReportName(url, source.Size()), *info, !reported, tags));
        reported = true;
    }
    return wxString();
}
