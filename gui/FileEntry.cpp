#include "gui/FileEntry.h"

#include "report/TextEncoding.h"

wxString FileEntry::ForDisplay(const wxString& name)
{
    // The file-name converter gives each byte that is not valid UTF-8 as a
    // private-use character (U+100000 plus the byte), which no font draws
    // and GTK's file chooser refuses in a name; U+FFFD stands for it, as in
    // GTK's own dialogs.
    wxString shown;
    for (wxUniChar c : name)
        shown += c.GetValue() >= 0x100000 && c.GetValue() < 0x100100 ? wxUniChar(0xFFFD) : c;
    return shown;
}

wxString FileEntry::NameText() const
{
    return ForDisplay(name.GetFullName());
}

wxString FileEntry::TypeText() const
{
    if (state == Done && info != nullptr)
        return TextEncoding::FromLatin1(info->GetType());
    return wxString();
}

wxString FileEntry::DurationText() const
{
    if (state != Done || info == nullptr)
        return wxString();
    // The video's duration, or the first audio track's for a file without
    // video (a duration of 0 means no video).
    if (info->GetDuration() != 0)
        return wxString::FromAscii(CMediaInfo::DurationText(info->GetDuration()).c_str());
    if (info->GetAudioTrackCount() > 0)
        return wxString::FromAscii(CMediaInfo::DurationText(info->GetAudioDuration(0)).c_str());
    return wxString();
}

wxString FileEntry::Mark(int percent) const
{
    switch (state)
    {
    case Waiting: return wxS("en attente");
    case Running: return percent >= 0 ? wxString::Format(wxS("analyse %d %%"), percent) : wxString(wxS("analyse…"));
    case NotRecognised: return wxS("non reconnu");
    case Empty: return wxS("fichier vide");
    case Unreadable: return wxS("illisible");
    case Cancelled: return wxS("non analysé");
    case Done: break;
    }
    if (info == nullptr)
        return wxString();
    // The worst first: an interrupted analysis says nothing of the rest.
    const Integrity& integrity = info->GetIntegrity();
    if (integrity.IsInterrupted())
        return wxS("analyse interrompue");
    if (integrity.HasNoStream())
        return wxS("aucun flux");
    if (integrity.IsCut())
        return wxS("tronqué");
    if (integrity.IsDamaged())
        return wxS("endommagé");
    if (integrity.HasJunkAfter())
        return wxS("données en trop");
    return wxString();
}

wxString FileEntry::StateText() const
{
    switch (state)
    {
    case Waiting: return wxS("en attente d'analyse");
    case Running: return wxS("analyse en cours…");
    case NotRecognised: return wxS("format de fichier non reconnu");
    case Empty: return wxS("fichier vide");
    case Unreadable: return wxS("fichier illisible");
    case Cancelled: return wxS("non analysé (analyse annulée)");
    case Done: break;
    }
    return wxString();
}
