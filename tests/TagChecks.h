#ifndef VIMETRA_TESTS_TAGCHECKS_H
#define VIMETRA_TESTS_TAGCHECKS_H

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <nlohmann/json.hpp>
#include <wx/filename.h>

#include "formats/CAnalyser.h"
#include "formats/io/MemorySource.h"
#include "formats/tags/TagBudget.h"
#include "model/CMediaInfo.h"
#include "report/ReportWriter.h"
#include "tests/XmlCheck.h"

// What the analyser chain makes of hostile tags: a record whose XML with
// tags is well-formed and whose JSON parses, with no more tags than the
// per-file budget lets through.
namespace TagChecks
{
inline std::unique_ptr<CMediaInfo> Analyse(const std::string& bytes, bool& recognised)
{
    MemorySource source(bytes);
    CAnalyser analyser;
    recognised = analyser.AnalyseSource(source);
    return std::unique_ptr<CMediaInfo>(analyser.GetInfo());
}

inline void ExpectValidReports(const CMediaInfo& info, const std::string& what)
{
    const wxFileName name("/hostile/file");
    EXPECT_EQ("", XmlError(ReportWriter::Xml().Document(name, info, true))) << what;
    EXPECT_TRUE(nlohmann::json::accept(ReportWriter::Json().Document(name, info))) << what;
    size_t tags = info.FileTags().Size() + info.VideoDetails().tags.Size();
    for (uint32_t i = 0; i < info.GetAudioTrackCount(); ++i)
        tags += info.AudioDetails(i)->tags.Size();
    EXPECT_LE(tags, TagBudget::kItems) << what;
}
}

#endif
