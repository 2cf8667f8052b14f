// The command-line face as a user runs it: the real program, no display,
// whole standard output compared.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "TestFiles.h"
#include "XmlCheck.h"

namespace
{
// The usage text as a UTF-8 locale writes it.
const std::string Usage = "Utilisation :\n"
                          "%s [[options] fichier(s)]\n\n"
                          "Options :\n"
                          "    -h    --help      Affiche ce message d'aide\n"
                          "    -x    --xml       Sortie au format XML au lieu de TXT\n"
                          "    -r                Mode r\xC3\xA9" "cursif\n\n";
const std::string Prolog = "<?xml version=\"1.0\"?>\n<vimetra>\n";
const std::string Close = "</vimetra>\n";
const std::string Separator = "\n\n-----\n\n";

std::string UsageFor(const std::string& program)
{
    std::string text = Usage;
    text.replace(text.find("%s"), 2, program);
    return text;
}

// A copy of an MPEG audio fixture, and its text report body after the path.
std::string CopyMp3(const std::string& dir, const std::string& name)
{
    const std::string path = dir + "/" + name;
    TestFiles::WriteFile(path, TestFiles::ReadFile(TestFiles::Data("mp3/l3-mpeg25-8000-10s.mp3")));
    return path;
}

std::string TextReportOf(const std::string& path)
{
    return "Fichier : " + path +
           "\r\n"
           "Type : MPEG Audio\r\n"
           "\r\n"
           "Il n'y a pas de vid\xC3\xA9o dans ce fichier.\r\n"
           "\r\n"
           "Audio : \r\n"
           "- Piste 1 : \r\n"
           "\tDur\xC3\xA9" "e : 0 h 0 min 10 s\r\n"
           "\tNombre de canaux : 1\r\n"
           "\tFr\xC3\xA9quence : 8000 Hz\r\n"
           "\tCodec audio : MPEG2 Layer 3\r\n"
           "\tBitrate : 8 kbits/s\r\n"
           "\r\n"
           "Nombre de pistes sous-titres : 0" +
           Separator;
}

std::string XmlReportOf(const std::string& nom)
{
    return "<fichier>\r\n"
           "\t<nom>" + nom + "</nom>\r\n"
           "\t<type>MPEG Audio</type>\r\n"
           "\t<audio>\r\n"
           "\t\t<duree>0 h 0 min 10 s</duree>\r\n"
           "\t\t<canaux>1</canaux>\r\n"
           "\t\t<frequence>8000 Hz</frequence>\r\n"
           "\t\t<codec>MPEG2 Layer 3</codec>\r\n"
           "\t\t<bitrate>8 kbits/s</bitrate>\r\n"
           "\t</audio>\r\n"
           "\t<sous-titres>0</sous-titres>\r\n"
           "</fichier>\r\n";
}

const std::vector<std::string> Utf8 = {"LC_ALL=C.UTF-8"};
}

TEST(CommandLine, HelpAnywhereGivesOnlyTheUsage)
{
    const std::string dir = TestFiles::TempDir();
    const std::string file = CopyMp3(dir, "a.mp3");
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"-h"}, {"--help"}, {file, "-x", "-h"}, {"-r", dir, "--help", file}})
    {
        const TestFiles::Run run = TestFiles::RunProgram(args, Utf8);
        EXPECT_EQ(0, run.status);
        EXPECT_EQ("", run.out);
        EXPECT_EQ(UsageFor(VIMETRA_PROGRAM), run.err);
    }
}

TEST(CommandLine, OptionsAlone)
{
    TestFiles::Run run = TestFiles::RunProgram({"-x"});
    EXPECT_EQ(0, run.status);
    EXPECT_EQ(Prolog + Close, run.out);
    run = TestFiles::RunProgram({"--xml", "-x"});
    EXPECT_EQ(Prolog + Close, run.out);
    run = TestFiles::RunProgram({"-r"});
    EXPECT_EQ(0, run.status);
    EXPECT_EQ("", run.out);
    EXPECT_EQ("", run.err);
    // Upper case and combined letters are not options but paths.
    run = TestFiles::RunProgram({"-X", "-rx", "-H"});
    EXPECT_EQ(0, run.status);
    EXPECT_EQ("", run.out + run.err);
}

TEST(CommandLine, FilesInTextAndXml)
{
    const std::string dir = TestFiles::TempDir();
    const std::string file = CopyMp3(dir, "a.mp3");
    TestFiles::WriteFile(dir + "/empty.mp3", "");
    TestFiles::WriteFile(dir + "/notes.txt", "nothing to see here");

    // The same file twice is reported twice; unrecognised and missing
    // files give nothing, not even a separator.
    TestFiles::Run run = TestFiles::RunProgram(
        {file, dir + "/empty.mp3", dir + "/notes.txt", dir + "/missing.mp3", file}, Utf8);
    EXPECT_EQ(0, run.status);
    EXPECT_EQ(TextReportOf(file) + TextReportOf(file), run.out);
    EXPECT_EQ("", run.err);

    run = TestFiles::RunProgram({"-x", file, dir + "/notes.txt"}, Utf8);
    EXPECT_EQ(Prolog + XmlReportOf(file) + Close, run.out);
    EXPECT_EQ("", XmlError(run.out));
}

TEST(CommandLine, RelativePathsAreReportedAbsolute)
{
    const std::string dir = TestFiles::TempDir();
    mkdir((dir + "/sub").c_str(), 0755);
    const std::string file = CopyMp3(dir, "a.mp3");
    const TestFiles::Run run = TestFiles::RunProgram({"./sub/../a.mp3"}, Utf8, dir + "/sub");
    EXPECT_EQ("", run.out);  // sub/sub/../a.mp3 does not exist
    const TestFiles::Run fromDir = TestFiles::RunProgram({"./sub/.././a.mp3"}, Utf8, dir);
    EXPECT_EQ(TextReportOf(file), fromDir.out);
}

TEST(CommandLine, OptionWordIsAlsoAPath)
{
    const std::string dir = TestFiles::TempDir();
    const std::string file = CopyMp3(dir, "-r");
    const TestFiles::Run run = TestFiles::RunProgram({"-r"}, Utf8, dir);
    EXPECT_EQ(TextReportOf(file), run.out);
}

TEST(CommandLine, DirectoriesNeedRecursion)
{
    const std::string dir = TestFiles::TempDir();
    mkdir((dir + "/sub").c_str(), 0755);
    mkdir((dir + "/sub/deeper").c_str(), 0755);
    mkdir((dir + "/.hidden").c_str(), 0755);
    const std::vector<std::string> files = {CopyMp3(dir, "a.mp3"), CopyMp3(dir + "/sub", "b.mp3"),
                                            CopyMp3(dir + "/sub/deeper", "c.mp3"),
                                            CopyMp3(dir + "/.hidden", ".d.mp3")};
    TestFiles::WriteFile(dir + "/sub/readme.txt", "text");

    EXPECT_EQ("", TestFiles::RunProgram({dir}, Utf8).out);
    EXPECT_EQ(Prolog + Close, TestFiles::RunProgram({"-x", dir}, Utf8).out);

    // Every recognised file below, hidden ones included, each once, in the
    // order of a depth-first walk: a directory's reports stay together.
    const TestFiles::Run run = TestFiles::RunProgram({"-r", dir}, Utf8);
    EXPECT_EQ(0, run.status);
    std::vector<std::string> reports;
    std::string out = run.out;
    for (size_t end; (end = out.find(Separator)) != std::string::npos; out.erase(0, end + Separator.size()))
        reports.push_back(out.substr(0, end + Separator.size()));
    EXPECT_EQ("", out);
    std::vector<std::string> expected;
    for (const std::string& f : files)
        expected.push_back(TextReportOf(f));
    std::vector<std::string> sorted = reports;
    std::sort(sorted.begin(), sorted.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(expected, sorted);
    const auto at = [&](const std::string& f) {
        return std::find(reports.begin(), reports.end(), TextReportOf(f)) - reports.begin();
    };
    EXPECT_EQ(1, std::abs(at(files[1]) - at(files[2])));  // sub/ and sub/deeper/ are adjacent
}

TEST(CommandLine, SymlinkLoopIsNotWalkedForever)
{
    const std::string dir = TestFiles::TempDir();
    mkdir((dir + "/sub").c_str(), 0755);
    const std::string file = CopyMp3(dir + "/sub", "a.mp3");
    ASSERT_EQ(0, symlink("..", (dir + "/sub/up").c_str()));
    ASSERT_EQ(0, symlink(".", (dir + "/sub/self").c_str()));
    const TestFiles::Run run = TestFiles::RunProgram({"-r", dir}, Utf8);
    EXPECT_EQ(0, run.status);
    EXPECT_EQ(TextReportOf(file), run.out);
}

TEST(CommandLine, RootDirectoryIsNotWalked)
{
    const TestFiles::Run run = TestFiles::RunProgram({"-r", "/"}, Utf8);
    EXPECT_EQ(0, run.status);
    EXPECT_EQ("", run.out);
}

TEST(CommandLine, NonAsciiNamesInEveryLocale)
{
    const std::string dir = TestFiles::TempDir();
    const std::string utf8Dir = dir + "/caf\xC3\xA9";
    mkdir(utf8Dir.c_str(), 0755);
    const std::string utf8Name = CopyMp3(utf8Dir, "\xC3\xA9t\xC3\xA9.mp3");
    const std::string latin1Name = CopyMp3(utf8Dir, "\xE9t\xE9.mp3");
    for (const char* locale : {"LC_ALL=C", "LC_ALL=C.UTF-8"})
    {
        SCOPED_TRACE(locale);
        for (const std::string& name : {utf8Name, latin1Name})
        {
            // Named on the command line: the path comes back byte for byte.
            const TestFiles::Run run = TestFiles::RunProgram({name}, {locale});
            EXPECT_EQ(0u, run.out.find("Fichier : " + name + "\r\n"));
            EXPECT_NE(std::string::npos, run.out.find("0 h 0 min 10 s"));
        }
        // Found by the walk, as XML: well-formed UTF-8, the Latin-1 byte
        // shown as the ISO 8859-1 letter it stands for.
        const TestFiles::Run run = TestFiles::RunProgram({"-r", "-x", dir}, {locale});
        EXPECT_EQ("", XmlError(run.out));
        EXPECT_NE(std::string::npos, run.out.find(XmlReportOf(utf8Name)));
        EXPECT_NE(std::string::npos, run.out.find(XmlReportOf(utf8Dir + "/\xC3\xA9t\xC3\xA9.mp3")));
        size_t fichiers = 0;
        for (size_t p = 0; (p = run.out.find("<fichier>", p)) != std::string::npos; ++p)
            ++fichiers;
        EXPECT_EQ(2u, fichiers);
    }
}

TEST(CommandLine, UnreadableAndVanishingPathsAreSkipped)
{
    const std::string dir = TestFiles::TempDir();
    const std::string file = CopyMp3(dir, "a.mp3");
    // A dangling link stands for a file that vanished after the listing.
    ASSERT_EQ(0, symlink((dir + "/gone.mp3").c_str(), (dir + "/dangling.mp3").c_str()));
    const TestFiles::Run run = TestFiles::RunProgram({"-r", dir, dir + "/dangling.mp3"}, Utf8);
    EXPECT_EQ(0, run.status);
    EXPECT_EQ(TextReportOf(file), run.out);
    EXPECT_EQ("", run.err);
}

TEST(CommandLine, DoesNotLoadTheGuiLibraries)
{
    // The dynamic loader lists what the program needs at start: the window
    // and GTK come from a module that only a start without arguments opens.
    const TestFiles::Run run = TestFiles::RunProgram({"-x"}, {"LD_TRACE_LOADED_OBJECTS=1"});
    EXPECT_NE(std::string::npos, run.out.find("libwx_baseu"));
    EXPECT_EQ(std::string::npos, run.out.find("libgtk"));
    EXPECT_EQ(std::string::npos, run.out.find("wx_gtk"));
}
