#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "formats/CAnalyser.h"
#include "formats/io/HttpClient.h"
#include "formats/io/HttpSource.h"
#include "model/CMediaInfo.h"
#include "tests/HttpTestServer.h"
#include "tests/TestFiles.h"

// HTTP inputs against a server of the test's own on 127.0.0.1: the reports
// are those of the same files on disk under the URL as given, the requests
// per file stay few, and every failure is one French line for its URL.

namespace
{
const std::vector<std::string> Utf8 = {"LC_ALL=C.UTF-8"};

// One file of each family, a cut one and one read whole (an OGM with video
// above the head's 64 KiB).
const char* const kFixtures[] = {
    "mp3/l3-cbr128-stereo-id3.mp3", "mp3/l3-vbr-new-xing.mp3", "flac/s16-stereo-44100.flac",
    "wave/sox-s16-stereo-22050.wav", "ogg/oggenc-stereo-44100.ogg", "ogg/ogm-video-mp3-ac3-text.ogm",
    "iso/h264-aac.mp4", "iso/fragmented.mp4", "matroska/h264-2audio-srt.mkv", "avi/xvid-mp3.avi",
    "avi/xvid-mp3-cut-4096.avi", "asf/wmv2-wmav2.wmv", "mpegts/h264-aac.ts",
};

std::string BaseName(const std::string& path)
{
    return path.substr(path.rfind('/') + 1);
}

void ReplaceAll(std::string& text, const std::string& from, const std::string& to)
{
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

void PutLE32(std::string& bytes, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<char>(value >> (8 * i));
}

void PutBE32(std::string& bytes, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<char>(value >> (24 - 8 * i));
}

// Files of the size that libraries hold, made from the fixtures: their
// media repeated or grown to 2 MiB and more, so that what lies behind it
// (an ID3v1 tag, the last frames, moov) is far beyond the head.
const size_t kGrowth = 2 << 20;

std::string Repeated(const std::string& part)
{
    std::string out;
    while (out.size() < kGrowth)
        out += part;
    return out;
}

// The tagged CBR MP3 (ID3v2 of 132 bytes, a 417-byte Info frame, frames,
// ID3v1) with its frames repeated, and the Info tag's counts (frames and
// bytes, big-endian, 8 and 12 bytes behind "Info" at 36 into the frame)
// made those of the longer stream.
std::string LongMp3()
{
    const std::string bytes = TestFiles::ReadFile(TestFiles::Data("mp3/l3-cbr128-stereo-id3.mp3"));
    const size_t frames = 132 + 417;
    const size_t tag = bytes.size() - 128;
    const std::string section = bytes.substr(frames, tag - frames);
    const std::string repeated = Repeated(section);
    const uint32_t copies = static_cast<uint32_t>(repeated.size() / section.size());
    std::string out = bytes.substr(0, frames) + repeated + bytes.substr(tag);
    PutBE32(out, 132 + 36 + 8, 59 * copies);
    PutBE32(out, 132 + 36 + 12, static_cast<uint32_t>(417 + repeated.size()));
    return out;
}

// The FLAC with its frames repeated (the metadata blocks: a 4-byte header,
// the last flagged in its top bit, a 24-bit length).
std::string LongFlac()
{
    const std::string bytes = TestFiles::ReadFile(TestFiles::Data("flac/s16-stereo-44100.flac"));
    size_t at = 4;
    for (bool last = false; !last && at + 4 <= bytes.size();)
    {
        last = (uint8_t(bytes[at]) & 0x80) != 0;
        at += 4 + ((size_t(uint8_t(bytes[at + 1])) << 16) | (size_t(uint8_t(bytes[at + 2])) << 8) |
                   size_t(uint8_t(bytes[at + 3])));
    }
    return bytes.substr(0, at) + Repeated(bytes.substr(at));
}

// The WAVE (fmt at 12, data at 36, the last chunk) with 2 MiB more silence.
std::string LongWave()
{
    std::string bytes = TestFiles::ReadFile(TestFiles::Data("wave/sox-s16-stereo-22050.wav")) + std::string(kGrowth, '\0');
    PutLE32(bytes, 4, static_cast<uint32_t>(bytes.size() - 8));
    PutLE32(bytes, 40, static_cast<uint32_t>(bytes.size() - 44));
    return bytes;
}

// The MP4 (ftyp, free, mdat at 40, moov last) with mdat 2 MiB longer.
std::string LongMp4MoovLast()
{
    const std::string bytes = TestFiles::ReadFile(TestFiles::Data("iso/h264-aac.mp4"));
    const size_t mdat = 40;
    const uint32_t mdatSize = (uint32_t(uint8_t(bytes[mdat])) << 24) | (uint32_t(uint8_t(bytes[mdat + 1])) << 16) |
                              (uint32_t(uint8_t(bytes[mdat + 2])) << 8) | uint32_t(uint8_t(bytes[mdat + 3]));
    std::string grown = bytes.substr(0, mdat + mdatSize) + std::string(kGrowth, '\0') + bytes.substr(mdat + mdatSize);
    PutBE32(grown, mdat, static_cast<uint32_t>(mdatSize + kGrowth));
    return grown;
}

// bench/range-server.py speaking HTTPS with the self-signed certificate of
// tests/data/http (made by make-http.sh), for as long as the object lives
// (and 60 s at most).
class HttpsServer
{
public:
    HttpsServer()
    {
        int out[2];
        if (::pipe(out) != 0)
            return;
        pid = ::fork();
        if (pid == 0)
        {
            ::dup2(out[1], 1);
            const std::string script = std::string(VIMETRA_BENCH_DIR) + "/range-server.py";
            const std::string cert = TestFiles::Data("http/self-signed.pem");
            const std::string key = TestFiles::Data("http/self-signed.key");
            const std::string root = TestFiles::Data("");
            ::execlp("python3", "python3", script.c_str(), root.c_str(), "--delay-ms", "0", "--limit-s", "60",
                     "--tls", cert.c_str(), key.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(out[1]);
        // Its port, on the first line, within 10 s.
        std::string line;
        pollfd wait{out[0], POLLIN, 0};
        char c;
        while (line.find('\n') == std::string::npos && ::poll(&wait, 1, 10000) == 1 && ::read(out[0], &c, 1) == 1)
            line += c;
        ::close(out[0]);
        port = std::atoi(line.c_str());
    }
    ~HttpsServer()
    {
        if (pid > 0)
        {
            ::kill(pid, SIGTERM);
            ::waitpid(pid, nullptr, 0);
        }
    }
    HttpsServer(const HttpsServer&) = delete;
    HttpsServer& operator=(const HttpsServer&) = delete;

    int port = 0;

private:
    pid_t pid = -1;
};

// What the program writes for paths, with each path in the output replaced
// by its URL.
std::string LocalOutput(const std::vector<std::string>& options, const std::vector<std::string>& paths,
                        const std::vector<std::string>& urls)
{
    std::vector<std::string> args(options);
    args.insert(args.end(), paths.begin(), paths.end());
    const TestFiles::Run run = TestFiles::RunProgram(args, Utf8);
    EXPECT_EQ(0, run.status);
    std::string out = run.out;
    for (size_t i = 0; i < paths.size(); ++i)
        ReplaceAll(out, paths[i], urls[i]);
    return out;
}
}

TEST(HttpInput, ReportsAreThoseOfTheFilesOnDisk)
{
    HttpTestServer server;
    ASSERT_NE(0, server.Port());
    // Plain answers, answers with more than asked and a redirect, the
    // scheme in capitals: each named as given.
    const char* const ways[] = {"", "/more", "/redirect"};
    std::vector<std::string> paths;
    std::vector<std::string> urls;
    int i = 0;
    for (const char* fixture : kFixtures)
    {
        const std::string name = BaseName(fixture);
        paths.push_back(TestFiles::Data(fixture));
        server.Add(name, TestFiles::ReadFile(paths.back()));
        urls.push_back(server.Url(std::string(ways[i++ % 3]) + "/" + name));
    }
    urls[1].replace(0, 4, "HTTP");
    for (const std::vector<std::string>& options :
         {std::vector<std::string>{}, {"-x", "-t"}, {"-j"}, {"-r"}})
    {
        std::vector<std::string> args(options);
        args.insert(args.end(), urls.begin(), urls.end());
        const TestFiles::Run run = TestFiles::RunProgram(args, Utf8);
        EXPECT_EQ(0, run.status);
        EXPECT_EQ("", run.err);
        EXPECT_EQ(LocalOutput(options, paths, urls), run.out) << (options.empty() ? "" : options[0]);
    }
}

TEST(HttpInput, RequestsPerFileStayFew)
{
    HttpTestServer server;
    struct Case
    {
        const char* name;
        std::string bytes;
        int budget;
    };
    const Case cases[] = {
        {"long.mp3", LongMp3(), 2},
        {"long.flac", LongFlac(), 2},
        {"long.wav", LongWave(), 2},
        {"moov-last.mp4", LongMp4MoovLast(), 4},
        // Files within the head: one request.
        {"short.mp3", TestFiles::ReadFile(TestFiles::Data("mp3/l3-vbr-new-xing.mp3")), 1},
        {"short.mkv", TestFiles::ReadFile(TestFiles::Data("matroska/h264-2audio-srt.mkv")), 1},
    };
    const std::string dir = TestFiles::TempDir();
    for (const Case& c : cases)
    {
        const std::string path = dir + "/" + c.name;
        TestFiles::WriteFile(path, c.bytes);
        server.Add(c.name, c.bytes);
        const std::string url = server.Url(std::string("/") + c.name);
        const TestFiles::Run run = TestFiles::RunProgram({url}, Utf8);
        EXPECT_EQ(0, run.status) << c.name;
        EXPECT_EQ(LocalOutput({}, {path}, {url}), run.out) << c.name;
        EXPECT_NE("", run.out) << c.name;
        EXPECT_LE(server.Requests(std::string("/") + c.name), c.budget) << c.name;
        EXPECT_GE(server.Requests(std::string("/") + c.name), 1) << c.name;
    }
}

TEST(HttpInput, EachFailureIsOneLineAndTheOtherInputsAreReported)
{
    HttpTestServer server;
    const std::string good = TestFiles::Data("mp3/l3-cbr128-stereo-id3.mp3");
    server.Add("good.mp3", TestFiles::ReadFile(good));
    // Large enough that a download of the whole cannot hide in socket buffers.
    const std::string large = LongWave() + std::string(32 << 20, '\0');
    server.Add("large.wav", large);
    const std::string refused = "http://127.0.0.1:" + std::to_string(ClosedPort()) + "/good.mp3";
    const std::string tls = "https://127.0.0.1:" + std::to_string(server.Port()) + "/good.mp3";
    struct Case
    {
        std::string url;
        const char* why;
    };
    const Case cases[] = {
        {server.Url("/404/good.mp3"), "le serveur répond 404 (fichier introuvable)"},
        {server.Url("/missing.mp3"), "le serveur répond 404 (fichier introuvable)"},
        {server.Url("/norange/large.wav"),
         "le serveur ne répond pas aux requêtes partielles (Range) : le fichier n'est pas téléchargé en entier"},
        {server.Url("/loop/good.mp3"), "trop de redirections (plus de 8)"},
        {server.Url("/stall/good.mp3"), "le serveur ne répond plus (rien reçu pendant 1 s)"},
        {tls, "échec de la connexion sécurisée (TLS)"},
        {refused, "connexion impossible (refusée ou hôte injoignable)"},
        {"http://nowhere.invalid/good.mp3", "hôte introuvable"},
    };
    // A good URL and a local file between the failures, in that order.
    std::vector<std::string> args = {server.Url("/good.mp3")};
    std::string err;
    for (const Case& c : cases)
    {
        args.push_back(c.url);
        args.push_back(good);
        err += "vimetra : " + c.url + " : " + c.why + "\n";
    }
    std::vector<std::string> env(Utf8);
    env.push_back("VIMETRA_HTTP_STALL=1");
    const TestFiles::Run run = TestFiles::RunProgram(args, env);
    EXPECT_EQ(1, run.status);
    EXPECT_EQ(err, run.err);
    std::string expected = LocalOutput({}, {good}, {server.Url("/good.mp3")});
    const std::string local = TestFiles::RunProgram({good}, Utf8).out;
    for (size_t i = 0; i < std::size(cases); ++i)
        expected += local;
    EXPECT_EQ(expected, run.out);
    // The whole file was not taken: the client hung up at its first bytes.
    EXPECT_LT(server.NoRangeBytesSent(), large.size() / 2);
    EXPECT_EQ(1, server.Requests("/norange/large.wav"));
}

// Certificates are verified: one that no authority signed is refused, and
// the server hears no request.
TEST(HttpInput, UnverifiedCertificateIsRefused)
{
    const HttpsServer server;
    ASSERT_NE(0, server.port);
    const std::string url = "https://127.0.0.1:" + std::to_string(server.port) + "/mp3/l3-cbr128-stereo-id3.mp3";
    const TestFiles::Run run = TestFiles::RunProgram({url}, Utf8);
    EXPECT_EQ(1, run.status);
    EXPECT_EQ("", run.out);
    EXPECT_EQ("vimetra : " + url + " : certificat du serveur refusé (TLS)\n", run.err);
}

// The source on its own: reads anywhere give the file's bytes, and bytes
// once received are never asked for again.
TEST(HttpInput, SourceNeverAsksTwiceForTheSameBytes)
{
    HttpTestServer server;
    std::string bytes(3 << 20, '\0');
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>((i * 2654435761u) >> 13);
    server.Add("noise.bin", bytes);
    HttpClient client{HttpClient::Limits()};
    HttpSource source(client, server.Url("/noise.bin"));
    ASSERT_FALSE(source.Failed()) << source.Problem();
    EXPECT_EQ(bytes.size(), source.Size());
    EXPECT_EQ(1u, source.Requests());
    struct Read
    {
        uint64_t offset;
        size_t length;
    };
    // The head, the end backwards, one spot in the middle, a read across
    // the head's end and a long one.
    const Read reads[] = {{0, 100},          {bytes.size() - 128, 128}, {bytes.size() - 40000, 16384},
                          {bytes.size() - 90000, 16384}, {1 << 20, 10},           {131000, 2000},
                          {100000, 1 << 20}, {bytes.size() - 10, 100}};
    for (int pass = 0; pass < 2; ++pass)
    {
        for (const Read& r : reads)
        {
            std::string got(r.length, '\0');
            const size_t n = source.ReadAt(r.offset, &got[0], r.length);
            const size_t expected = std::min<uint64_t>(r.length, bytes.size() - r.offset);
            ASSERT_EQ(expected, n) << r.offset;
            EXPECT_EQ(bytes.substr(r.offset, expected), got.substr(0, n)) << r.offset;
        }
        // One request per gap met: the head, the end, the end read
        // backwards, the middle, across the head's end, two for the long one.
        if (pass == 0)
        {
            EXPECT_EQ(7u, source.Requests());
        }
    }
    const uint64_t afterFirstPass = static_cast<uint64_t>(server.Requests("/noise.bin"));
    EXPECT_EQ(afterFirstPass, source.Requests());
    EXPECT_FALSE(source.Failed());
}

// One client for several threads, as a parallel scan uses it: each file's
// record is the one its bytes give on disk.
TEST(HttpInput, OneClientServesSeveralThreads)
{
    HttpTestServer server;
    std::vector<std::string> expected;
    for (const char* fixture : kFixtures)
    {
        server.Add(BaseName(fixture), TestFiles::ReadFile(TestFiles::Data(fixture)));
        CMediaInfo* info = nullptr;
        TestFiles::Analyse(TestFiles::Data(fixture), info);
        expected.push_back(TestFiles::Summary(*info));
        delete info;
    }
    HttpClient client{HttpClient::Limits()};
    const size_t count = std::size(kFixtures);
    std::vector<std::string> got(count * 4);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (size_t i = 0; i < count; ++i)
            {
                HttpSource source(client, server.Url("/" + BaseName(kFixtures[i])));
                CAnalyser analyser;
                analyser.AnalyseSource(source);
                std::unique_ptr<CMediaInfo> info(analyser.GetInfo());
                got[t * count + i] = source.Failed() ? std::string(source.Problem().utf8_str()) : TestFiles::Summary(*info);
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    for (size_t i = 0; i < got.size(); ++i)
        EXPECT_EQ(expected[i % count], got[i]) << kFixtures[i % count];
}
