#ifndef VIMETRA_FORMATS_FORMATREGISTRY_H
#define VIMETRA_FORMATS_FORMATREGISTRY_H

#include <memory>
#include <string>
#include <vector>

#include "formats/FileHead.h"

class CFormat;
class CMediaInfo;

// One family of files: everything the program says and does about it in
// one row. The open dialog's filters, the desktop entry's MIME types, the
// fuzz targets and README's table of formats all follow from the rows.
struct FormatRow
{
    struct Filter
    {
        const char* label;                    // French, without the patterns: "Fichiers AVI"
        std::vector<const char*> extensions;  // without the dot, lower case
    };

    const char* name;                     // "AVI", as README names the family
    const char* fuzzTarget;               // the libFuzzer target and corpus folder
    std::vector<const char*> types;       // every type text the analyser may set
    std::vector<Filter> filters;          // the open dialog's filters
    std::vector<const char*> mimeTypes;   // the desktop entry's
    // A quick judgement of the head alone: false when the file surely is
    // not of this family. The format's own Open decides the rest.
    bool (*probe)(const FileHead& head);
    std::unique_ptr<CFormat> (*make)(CMediaInfo* info);
};

class FormatRegistry
{
public:
    // In the order the probe tries them: containers with a signature of
    // their own first; the MPEG audio search, which takes any file with a
    // confirmed frame header, last.
    static const std::vector<FormatRow>& Rows();
    // The row of a fuzz target's name; null when no row has it.
    static const FormatRow* FindByFuzzTarget(const std::string& name);
};

#endif
