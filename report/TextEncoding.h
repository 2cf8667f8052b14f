#ifndef VIMETRA_REPORT_TEXTENCODING_H
#define VIMETRA_REPORT_TEXTENCODING_H

#include <string>

#include <wx/string.h>

class wxFileName;
class wxMBConv;

// Conversions between the record's ISO 8859-1 texts, file names as the
// file system stores them (any bytes), the local 8-bit character set of the
// text report and the UTF-8 of the XML report. None of them drops text, and
// none depends on a converter that someone else installs.
class TextEncoding
{
public:
    // Record and codec-table texts are ISO 8859-1, whatever the locale.
    static wxString FromLatin1(const char* text);

    // Wide text in the character set of the C library's current LC_CTYPE
    // (the command line takes it from the environment, GTK sets it for the
    // window). The C and POSIX locales choose no character set: there the
    // text is UTF-8. A character that the set cannot hold falls back to its
    // ISO 8859-1 byte, or "?" above U+00FF, so that a label such as "Durée"
    // is never dropped.
    static std::string ToLocal(const wxString& text);

    // File names on Linux are bytes. As wide text they are read as UTF-8,
    // and every byte that is not valid UTF-8 becomes a private-use
    // character, so that any name (a Latin-1 "é" included) comes back byte
    // for byte in every locale. The program installs this converter as the
    // toolkit's wxConvFileName (see app/FileNameEncoding); the reports use
    // it directly, so their paths are right whoever calls them.
    static wxMBConv& FileNameConverter();
    static wxString FileNameFromBytes(const char* bytes);
    static std::string FileNameToBytes(const wxString& name);
    // The bytes of a file name's full path as the file system has them.
    static std::string PathBytes(const wxFileName& name);

    // Bytes (UTF-8 where valid; any other byte is read as ISO 8859-1) as
    // UTF-8 XML character data: &, < and > escaped, a carriage return as
    // &#13; (so that it reads back as itself), and the control
    // characters that XML 1.0 forbids written as "?".
    static std::string XmlFromBytes(const std::string& bytes);
    // Bytes as UTF-8: valid sequences kept, every other byte replaced by
    // U+FFFD, one for each byte (as the file-name converter gives one
    // private-use character for each).
    static std::string Utf8Replacing(const std::string& bytes);
    // ISO 8859-1 text as UTF-8.
    static std::string Utf8FromLatin1(const char* text);
    // ISO 8859-1 text as UTF-8 XML character data, escaped the same way.
    static std::string XmlFromLatin1(const char* text);
};

#endif
