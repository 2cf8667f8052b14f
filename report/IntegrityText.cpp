/*
 * Turns a record's integrity marks into one French line. Each mark that is set builds its own
 * part, and Join strings the parts together in the order of the tests. The overload taking a
 * ReportName returns early for a whole file and otherwise supplies the length that lets a
 * shortfall be told as a percentage.
 */
#include "report/IntegrityText.h"


#include "model/DerivedValues.h"
#include "model/Integrity.h"

namespace
{
wxString Ascii(const std::string& text)
{
    return wxString::FromAscii(text.c_str());
}

// The share of the declared size (present + missing) that is missing, as
// a whole percent rounded half up; "moins de 1 %" rather than a 0 that
// would read as nothing missing.
wxString MissingShare(uint64_t missing, uint64_t present)
{
    // Floating point, because present + missing and missing * 100 could wrap in 64 bits. The
    // caller passes a missing above 0, so declared is never 0.
    const long double declared = static_cast<long double>(present) + static_cast<long double>(missing);
    const long double percent = static_cast<long double>(missing) * 100.0L / declared;
    if (percent < 0.5L)
        return L"moins de 1 %";
    // The cast truncates, so adding 0.5 first rounds half up: 1 byte missing and 7 present make
    // 12.5, shown as 13 %.
    return wxString::Format(L"%llu %%", static_cast<unsigned long long>(percent + 0.5L));
}

void Join(wxString& line, const wxString& part)
{
    if (!line.empty())
        line += L"; ";
    line += part;
}
}

std::string IntegrityText::ByteCount(uint64_t bytes)
{
    if (bytes < 1024)
        return std::to_string(bytes) + (bytes == 1 ? " octet" : " octets");
    // 12800 bytes give "12.500 Ko"; 1048575 is the last count told in Ko, as "1023.999 Ko".
    if (bytes < 1024 * 1024)
        return DerivedValues::Fixed(static_cast<double>(bytes) / 1024.0, 3) + " Ko";
    return DerivedValues::Fixed(static_cast<double>(bytes) / (1024.0 * 1024.0), 3) + " Mo";
}

wxString IntegrityText::Describe(const Integrity& integrity, int64_t fileLength)
{
    wxString line;
    if (integrity.HasNoStream())
        Join(line, L"aucun flux exploitable");
    if (integrity.IsCut())
    {
        wxString part = L"fichier tronqué";
        const uint64_t missing = integrity.BytesMissing();
        // The sign is tested before the cast, which would turn -1 into a huge size and shrink the
        // share to nothing. A shortfall of 0 is unknown and gets no brackets.
        if (missing != 0 && fileLength >= 0)
            part += L" (" + MissingShare(missing, static_cast<uint64_t>(fileLength)) + L" manquant)";
        else if (missing != 0)
            part += L" (" + Ascii(ByteCount(missing)) + L" manquants)";
        // Durations from what the file holds, or as its headers declare
        // them for the whole (an AVI's stream headers, an MP3's Xing tag).
        if (!integrity.HasNoStream())
            part += integrity.DurationsFromHeaders() ? L", durées selon les en-têtes"
                                                     : L", durées calculées sur la partie présente";
        Join(line, part);
    }
    if (integrity.IsDamaged())
    {
        wxString part = L"fichier endommagé";
        if (integrity.BytesSkipped() != 0)
            part += L" (" + Ascii(ByteCount(integrity.BytesSkipped())) + L" ignorés)";
        Join(line, part);
    }
    if (integrity.HasJunkAfter())
    {
        wxString part = L"données sans média à la fin";
        if (integrity.BytesAfter() != 0)
            part += L" (" + Ascii(ByteCount(integrity.BytesAfter())) + L")";
        Join(line, part + L", non comptées dans les débits");
    }
    if (integrity.IsInterrupted())
        Join(line, L"analyse interrompue, durées calculées sur la partie lue");
    return line;
}

wxString IntegrityText::Describe(const Integrity& integrity, const ReportName& file)
{
    if (integrity.IsWhole())
        return wxString();
    // The -1 never shows: only the branch for a cut file reads fileLength.
    return Describe(integrity, integrity.IsCut() ? file.Length() : -1);
}
