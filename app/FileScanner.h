#ifndef VIMETRA_APP_FILESCANNER_H
#define VIMETRA_APP_FILESCANNER_H

#include <functional>
#include <memory>
#include <string>

#include <wx/string.h>

class HttpClient;
struct ReportWriter;

// The command line's work on its arguments: every file that the folder
// walker hands over is opened relative to its folder, analysed, and when
// recognised reported through the writer, its lead, record and separator in
// one piece (the first file reported gets the writer's first lead).
class FileScanner
{
public:
    using Output = std::function<void(const std::string& bytes)>;

    // tags: the writer's records with the tags.
    FileScanner(const ReportWriter& writer, Output output, bool tags = false);
    ~FileScanner();

    // absolute: a path from "/". A regular file is reported; a folder, with
    // recursive set, is walked; anything else is passed over.
    void Scan(const std::string& absolute, bool recursive);
    // The file name in the folder open at folder, reported under path.
    void Report(int folder, const std::string& name, const std::string& path);
    // An http:// or https:// address (HttpSource::IsUrl), read with range
    // requests and reported under url as given. Returns why it could not be
    // read, in French, or nothing when it was read (recognised or not).
    wxString ReportUrl(const std::string& url);

private:
    const ReportWriter& writer;
    const Output output;
    const bool tags;
    bool reported = false;
    std::unique_ptr<HttpClient> http;  // made for the first URL: its connections serve the next ones
};

#endif
