#include "formats/CAnalyser.h"

#include <memory>

#include <wx/filename.h>

#include "formats/CFormat.h"
#include "formats/FormatRegistry.h"
#include "formats/ProbedFile.h"
#include "formats/io/FileSource.h"
#include "model/CMediaInfo.h"

CAnalyser::CAnalyser() : info(new CMediaInfo), current(nullptr)
{
}

bool CAnalyser::AnalyseFile(const wxFileName& fileName, AnalysisProgress* progress)
{
    const wxCharBuffer path = fileName.GetFullPath().fn_str();
    return path.data() != nullptr && AnalysePath(path.data(), progress);
}

bool CAnalyser::AnalysePath(const std::string& path, AnalysisProgress* progress)
{
    const std::unique_ptr<FileSource> file = FileSource::Open(path);
    return file && AnalyseSource(*file, progress);
}

bool CAnalyser::AnalyseSource(ByteSource& source, AnalysisProgress* progress)
{
    if (source.Size() == 0)
        return false;
    const ProbedFile probed(source);
    const FileHead& head = probed.Head();
    for (const FormatRow& row : FormatRegistry::Rows())
    {
        if (!row.probe(head))
            continue;
        const std::unique_ptr<CFormat> format = row.make(info);
        if (!format->Claim(head))
            continue;
        SetCurrent(format.get());
        const bool ok = format->Analyse(progress);
        SetCurrent(nullptr);
        return ok;
    }
    return false;
}

void CAnalyser::Cancel()
{
    // The format is deleted only after current is reset under the lock: a
    // Cancel racing with the end of an analysis reaches a format that has
    // finished, which changes nothing, or none at all.
    const std::lock_guard<std::mutex> hold(currentLock);
    if (current != nullptr)
        current->Cancel();
}

void CAnalyser::SetCurrent(CFormat* format)
{
    const std::lock_guard<std::mutex> hold(currentLock);
    current = format;
}
