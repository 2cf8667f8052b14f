/*
 * Turns name and text pairs into typed statistics, each with a flag that tells a stated zero from
 * an absent value; a later valid value replaces an earlier one.
 */
#include "formats/matroska/TrackStatistics.h"

#include "formats/tags/TagText.h"

namespace
{
// "HH:MM:SS.nnnnnnnnn", as the DURATION tags hold it; false for anything
// else.
bool ParseTagDuration(const std::string& text, double& seconds)
{
    unsigned long hours = 0;
    size_t i = 0;
    // Nine digits at most keep hours within 32 bits; a tenth stays unread and fails the colon
    // check.
    while (i < text.size() && text[i] >= '0' && text[i] <= '9' && i < 9)
        hours = hours * 10 + static_cast<unsigned long>(text[i++] - '0');
    // The length check covers the six characters of ":MM:SS", so text[i + 3] and the four digits
    // tested below lie inside the text.
    if (i == 0 || i + 6 > text.size() || text[i] != ':' || text[i + 3] != ':')
        return false;
    const char* mm = text.c_str() + i + 1;
    const char* ss = text.c_str() + i + 4;
    for (const char* digit : {mm, mm + 1, ss, ss + 1})
        if (*digit < '0' || *digit > '9')
            return false;
    double fraction = 0.0;
    size_t j = i + 6;
    if (j < text.size())
    {
        if (text[j] != '.')
            return false;
        double scale = 0.1;
        for (++j; j < text.size(); ++j, scale /= 10)
        {
            if (text[j] < '0' || text[j] > '9')
                return false;
            fraction += (text[j] - '0') * scale;
        }
    }
    const unsigned minutes = static_cast<unsigned>((mm[0] - '0') * 10 + (mm[1] - '0'));
    const unsigned secs = static_cast<unsigned>((ss[0] - '0') * 10 + (ss[1] - '0'));
    // "01:02:03.5" gives 3600 + 120 + 3 + 0.5 = 3723.5.
    seconds = hours * 3600.0 + minutes * 60.0 + secs + fraction;
    return true;
}
}

void TrackStatistics::Take(const std::string& name, const std::string& value)
{
    uint64_t number = 0;
    // The parser must run before the old flag is looked at, or a repeated tag would be skipped; it
    // writes duration only on success, so a malformed repeat keeps the earlier value.
    if (name == "DURATION")
        hasDuration = ParseTagDuration(value, duration) || hasDuration;
    else if (name == "BPS" && TagText::ToNumber(value, 18, number))
    {
        hasBps = true;
        bps = number;
    }
    else if (name == "NUMBER_OF_FRAMES" && TagText::ToNumber(value, 18, number))
    {
        hasFrames = true;
        frames = number;
    }
    else if (name == "NUMBER_OF_BYTES" && TagText::ToNumber(value, 18, number))
    {
        hasBytes = true;
        bytes = number;
    }
}
