#ifndef VIMETRA_GUI_FILEENTRY_H
#define VIMETRA_GUI_FILEENTRY_H

#include <cstdint>
#include <memory>
#include <string>

#include <wx/filename.h>
#include <wx/string.h>

#include "model/CMediaInfo.h"

// One file of the window's list: where it is, how far its analysis has
// come, and its record once analysed. The texts of its row come from here.
struct FileEntry
{
    enum State
    {
        Waiting,        // queued for analysis
        Running,        // being read by a worker
        Done,           // info holds the record
        NotRecognised,  // no format claimed it
        Empty,          // 0 bytes
        Unreadable,     // could not be opened
        Cancelled       // taken off the queue by Annuler before it was read
    };

    uint64_t id = 0;
    wxFileName name;   // absolute
    std::string path;  // the same, as the file system's bytes
    State state = Waiting;
    // Annuler was pressed while it was being read: its result is on its way.
    bool stopping = false;
    std::unique_ptr<CMediaInfo> info;

    // A name for people: bytes that are not UTF-8 as U+FFFD.
    static wxString ForDisplay(const wxString& name);

    // The row: name, type, duration and the mark.
    wxString NameText() const;
    wxString TypeText() const;
    wxString DurationText() const;
    // Empty for a whole file; otherwise what is wrong, in a few words.
    // percent: how far a running scan has come, -1 when not known.
    wxString Mark(int percent = -1) const;
    // What the panels say in place of a type for a file without a record.
    wxString StateText() const;
    bool IsWhole() const { return state == Done && info != nullptr && info->GetIntegrity().IsWhole(); }
    bool IsInterrupted() const { return state == Done && info != nullptr && info->GetIntegrity().IsInterrupted(); }
};

#endif
