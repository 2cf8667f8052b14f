#ifndef VIMETRA_REPORT_TAGLABELS_H
#define VIMETRA_REPORT_TAGLABELS_H

#include <string>

// The French names under which the reports show the common tag keys
// (TagKey): the text report's label and the XML report's element. Other
// keys are shown under their own names.
class TagLabels
{
public:
    // "Artiste de l'album" for "albumartist"; null for a key without one.
    static const wchar_t* Text(const std::string& key);
    // "artiste-album" for "albumartist"; null for a key without one.
    static const char* Element(const std::string& key);
};

#endif
