#include "report/TextEncoding.h"

#include <clocale>
#include <cstring>

#include <wx/filename.h>
#include <wx/strconv.h>

namespace
{
void AppendUtf8(std::string& out, uint32_t c)
{
    if (c < 0x80)
    {
        out += static_cast<char>(c);
    }
    else if (c < 0x800)
    {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    else if (c < 0x10000)
    {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    else
    {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// One character of XML character data, escaped.
void AppendXmlChar(std::string& out, uint32_t c)
{
    switch (c)
    {
    case '&': out += "&amp;"; return;
    case '<': out += "&lt;"; return;
    case '>': out += "&gt;"; return;
    // A parser turns a raw carriage return into a line feed: only the
    // reference keeps a name that holds one as it is.
    case '\r': out += "&#13;"; return;
    default: break;
    }
    const bool allowed = c == 0x09 || c == 0x0A || c == 0x0D || (c >= 0x20 && c <= 0xD7FF) ||
                         (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
    if (allowed)
        AppendUtf8(out, c);
    else
        out += '?';
}

// Length of the valid UTF-8 sequence at s[i], or 0 when it is not one
// (overlong forms, surrogates and code points above U+10FFFF are invalid).
size_t Utf8SequenceAt(const std::string& s, size_t i, uint32_t& code)
{
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char b0 = byte(i);
    size_t length;
    uint32_t c;
    uint32_t minimum;
    if (b0 < 0x80)
    {
        code = b0;
        return 1;
    }
    else if ((b0 & 0xE0) == 0xC0)
    {
        length = 2; c = b0 & 0x1F; minimum = 0x80;
    }
    else if ((b0 & 0xF0) == 0xE0)
    {
        length = 3; c = b0 & 0x0F; minimum = 0x800;
    }
    else if ((b0 & 0xF8) == 0xF0)
    {
        length = 4; c = b0 & 0x07; minimum = 0x10000;
    }
    else
    {
        return 0;
    }
    if (i + length > s.size())
        return 0;
    for (size_t k = 1; k < length; ++k)
    {
        if ((byte(i + k) & 0xC0) != 0x80)
            return 0;
        c = (c << 6) | (byte(i + k) & 0x3F);
    }
    if (c < minimum || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        return 0;
    code = c;
    return length;
}
}

// The toolkit makes its shared converters (wxConvISO8859_1, wxConvLibc) on
// first use, unguarded: reports written on several threads at once use
// none of them.
wxString TextEncoding::FromLatin1(const char* text)
{
    // ISO 8859-1 is the first 256 code points, byte for byte.
    wxString out;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p)
        out += wxUniChar(static_cast<unsigned>(*p));
    return out;
}

namespace
{
// The C library's conversion to the locale's character set: no state.
const wxMBConv& LocalConverter()
{
    static const wxMBConvLibc converter;
    return converter;
}
}

std::string TextEncoding::ToLocal(const wxString& text)
{
    // setlocale returns "C" or "POSIX" only where no locale was chosen
    // (LC_ALL=C, or nothing set at all): no character set was asked for,
    // and UTF-8 is what terminals and files hold today.
    const char* locale = std::setlocale(LC_CTYPE, nullptr);
    if (locale == nullptr || std::strcmp(locale, "C") == 0 || std::strcmp(locale, "POSIX") == 0)
    {
        const wxScopedCharBuffer utf8 = text.utf8_str();
        return std::string(utf8.data(), utf8.length());
    }

    const wxCharBuffer whole = text.mb_str(LocalConverter());
    if (whole.data() != nullptr && (whole.length() > 0 || text.empty()))
        return std::string(whole.data(), whole.length());

    // Some character has no form in the local set: convert one at a time.
    std::string out;
    for (wxString::const_iterator it = text.begin(); it != text.end(); ++it)
    {
        const wxString one(*it);
        const wxCharBuffer local = one.mb_str(LocalConverter());
        if (local.data() != nullptr && local.length() > 0)
            out.append(local.data(), local.length());
        else if (static_cast<wxUniChar>(*it).GetValue() <= 0xFF)
            out += static_cast<char>(static_cast<wxUniChar>(*it).GetValue());
        else
            out += '?';
    }
    return out;
}

wxMBConv& TextEncoding::FileNameConverter()
{
    static wxMBConvUTF8 converter(wxMBConvUTF8::MAP_INVALID_UTF8_TO_PUA);
    return converter;
}

wxString TextEncoding::FileNameFromBytes(const char* bytes)
{
    return wxString(bytes, FileNameConverter());
}

std::string TextEncoding::FileNameToBytes(const wxString& name)
{
    const wxCharBuffer bytes = name.mb_str(FileNameConverter());
    if (bytes.data() != nullptr)
        return std::string(bytes.data(), bytes.length());
    // Only a wide string that no file name can give (a lone surrogate).
    const wxScopedCharBuffer utf8 = name.utf8_str();
    return std::string(utf8.data(), utf8.length());
}

std::string TextEncoding::PathBytes(const wxFileName& name)
{
    return FileNameToBytes(name.GetFullPath());
}

std::string TextEncoding::XmlFromBytes(const std::string& bytes)
{
    std::string out;
    out.reserve(bytes.size() + 16);
    for (size_t i = 0; i < bytes.size();)
    {
        uint32_t code = 0;
        const size_t length = Utf8SequenceAt(bytes, i, code);
        if (length == 0)
        {
            AppendXmlChar(out, static_cast<unsigned char>(bytes[i]));
            ++i;
        }
        else
        {
            AppendXmlChar(out, code);
            i += length;
        }
    }
    return out;
}

std::string TextEncoding::Utf8Replacing(const std::string& bytes)
{
    std::string out;
    out.reserve(bytes.size());
    for (size_t i = 0; i < bytes.size();)
    {
        uint32_t code = 0;
        const size_t length = Utf8SequenceAt(bytes, i, code);
        if (length == 0)
        {
            AppendUtf8(out, 0xFFFD);
            ++i;
        }
        else
        {
            out.append(bytes, i, length);
            i += length;
        }
    }
    return out;
}

std::string TextEncoding::Utf8FromLatin1(const char* text)
{
    std::string out;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p)
        AppendUtf8(out, *p);
    return out;
}

std::string TextEncoding::XmlFromLatin1(const char* text)
{
    std::string out;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p)
        AppendXmlChar(out, *p);
    return out;
}
