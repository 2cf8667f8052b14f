#include "app/FileScanner.h"

#include <memory>
#include <utility>

#include <wx/filename.h>

#include "app/FolderWalker.h"
#include "formats/CAnalyser.h"
#include "formats/io/FileSource.h"
#include "model/CMediaInfo.h"
#include "report/ReportWriter.h"
#include "report/TextEncoding.h"

FileScanner::FileScanner(const ReportWriter& writer, Output output, bool tags)
    : writer(writer), output(std::move(output)), tags(tags)
{
}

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
