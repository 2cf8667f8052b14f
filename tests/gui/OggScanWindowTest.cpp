#include <ogg/ogg.h>

#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/gauge.h>
#include <wx/msgdlg.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>
#include <wx/weakref.h>

#include "tests/gui/WindowFixture.h"
#include "app/MyApp.h"
#include "gui/AnalysisQueue.h"
#include "gui/MyFrame.h"
#include "tests/TestFiles.h"

namespace
{
// An OGM file of many pages: the header pages of a small ffmpeg/ogmmerge
// fixture once, then its data pages again and again, page numbers and
// granule positions running on, checksums recomputed by libogg. Every
// round adds 49 video frames (about 2 s at 25 fps).
bool MakeLongOgm(const std::string& fixture, const std::string& output, int rounds)
{
    struct Page
    {
        std::string header, body;
        int64_t granule() const
        {
            int64_t g = 0;
            for (int i = 7; i >= 0; --i)
                g = (g << 8) | static_cast<unsigned char>(header[6 + i]);
            return g;
        }
        uint32_t field(int at) const
        {
            uint32_t v = 0;
            for (int i = 3; i >= 0; --i)
                v = (v << 8) | static_cast<unsigned char>(header[at + i]);
            return v;
        }
    };
    const std::string bytes = TestFiles::ReadFile(fixture);
    ogg_sync_state sync;
    ogg_sync_init(&sync);
    char* buffer = ogg_sync_buffer(&sync, static_cast<long>(bytes.size()));
    std::copy(bytes.begin(), bytes.end(), buffer);
    ogg_sync_wrote(&sync, static_cast<long>(bytes.size()));
    std::vector<Page> pages;
    ogg_page page;
    while (ogg_sync_pageout(&sync, &page) == 1)
        pages.push_back({std::string(reinterpret_cast<char*>(page.header), page.header_len),
                         std::string(reinterpret_cast<char*>(page.body), page.body_len)});
    ogg_sync_clear(&sync);

    size_t first = 0;  // the data pages follow the last page without a granule
    for (size_t i = 0; i < pages.size(); ++i)
        if (pages[i].granule() <= 0)
            first = i + 1;
    if (first == 0 || first >= pages.size())
        return false;
    std::map<uint32_t, int64_t> span;
    std::map<uint32_t, uint32_t> sequence;
    for (size_t i = first; i < pages.size(); ++i)
        span[pages[i].field(14)] = std::max(span[pages[i].field(14)], pages[i].granule());

    FILE* out = std::fopen(output.c_str(), "wb");
    if (out == nullptr)
        return false;
    const auto write = [&](Page p) {
        ogg_page o;
        o.header = reinterpret_cast<unsigned char*>(&p.header[0]);
        o.header_len = static_cast<long>(p.header.size());
        o.body = reinterpret_cast<unsigned char*>(&p.body[0]);
        o.body_len = static_cast<long>(p.body.size());
        ogg_page_checksum_set(&o);
        std::fwrite(p.header.data(), 1, p.header.size(), out);
        std::fwrite(p.body.data(), 1, p.body.size(), out);
    };
    for (size_t i = 0; i < first; ++i)
    {
        write(pages[i]);
        sequence[pages[i].field(14)] = pages[i].field(18) + 1;
    }
    for (int round = 0; round < rounds; ++round)
    {
        for (size_t i = first; i < pages.size(); ++i)
        {
            Page p = pages[i];
            const uint32_t serial = p.field(14);
            p.header[5] = static_cast<char>(p.header[5] & ~0x04);
            if (round == rounds - 1 && i == pages.size() - 1)
                p.header[5] = static_cast<char>(p.header[5] | 0x04);
            const int64_t g = p.granule() > 0 ? p.granule() + round * span[serial] : p.granule();
            for (int k = 0; k < 8; ++k)
                p.header[6 + k] = static_cast<char>(static_cast<uint64_t>(g) >> (8 * k));
            const uint32_t s = sequence[serial]++;
            for (int k = 0; k < 4; ++k)
                p.header[18 + k] = static_cast<char>(s >> (8 * k));
            write(p);
        }
    }
    return std::fclose(out) == 0;
}

// An Ogg file with twelve Vorbis streams, told apart by their sample rates
// (8000 Hz, 9000 Hz, ...) and nominal bitrates (64 kbit/s, 65 kbit/s, ...):
// each stream is its identification header and one short page after it.
bool MakeTwelveVorbisStreams(const std::string& output)
{
    std::string bytes;
    std::vector<ogg_stream_state> streams(12);
    const auto flush = [&](ogg_stream_state& stream) {
        ogg_page page;
        while (ogg_stream_flush(&stream, &page) != 0)
        {
            bytes.append(reinterpret_cast<char*>(page.header), page.header_len);
            bytes.append(reinterpret_cast<char*>(page.body), page.body_len);
        }
    };
    const auto le32 = [](std::string& out, uint32_t v) {
        for (int k = 0; k < 4; ++k)
            out += static_cast<char>(v >> (8 * k));
    };
    for (int i = 0; i < 12; ++i)
    {
        ogg_stream_init(&streams[i], 100 + i);
        std::string id = "\x01vorbis";
        le32(id, 0);                 // version
        id += static_cast<char>(2);  // channels
        le32(id, 8000 + 1000 * i);   // sample rate
        le32(id, 0);                 // maximum bitrate
        le32(id, 64000 + 1000 * i);  // nominal bitrate
        le32(id, 0);                 // minimum bitrate
        id += static_cast<char>(0xB8);  // block sizes 256 and 2048
        id += static_cast<char>(1);     // framing
        ogg_packet packet = {};
        packet.packet = reinterpret_cast<unsigned char*>(&id[0]);
        packet.bytes = static_cast<long>(id.size());
        packet.b_o_s = 1;
        ogg_stream_packetin(&streams[i], &packet);
        flush(streams[i]);
    }
    for (int i = 0; i < 12; ++i)
    {
        unsigned char data[10] = {};
        ogg_packet packet = {};
        packet.packet = data;
        packet.bytes = sizeof data;
        packet.e_o_s = 1;
        packet.granulepos = 5 * (8000 + 1000 * i);  // five seconds
        packet.packetno = 1;
        ogg_stream_packetin(&streams[i], &packet);
        flush(streams[i]);
        ogg_stream_clear(&streams[i]);
    }
    TestFiles::WriteFile(output, bytes);
    return true;
}

// A length in "Mo" to three decimals, worked out in integers.
wxString Megabytes(size_t length)
{
    const unsigned long long thousandths = (length * 1000ULL + 524288) / 1048576;
    return wxString::Format(wxS("%llu.%03llu Mo"), thousandths / 1000, thousandths % 1000);
}

// "1 h 2 min 5 s" back to seconds.
long Seconds(const wxString& duration)
{
    long h = -1, m = -1, s = -1;
    if (std::sscanf(duration.utf8_string().c_str(), "%ld h %ld min %ld s", &h, &m, &s) != 3)
        return -1;
    return h * 3600 + m * 60 + s;
}
}

class OggScanWindow : public WindowFixture
{
protected:
    static void SetUpTestSuite()
    {
        dir = TestFiles::TempDir();
        longFile = dir + "/long.ogm";
        ASSERT_TRUE(MakeLongOgm(TestFiles::Data("ogg/ogm-video-vorbis.ogm"), longFile, 1000));
    }

    static void TearDownTestSuite()
    {
        AnalysisQueue::SetStepDelay(std::chrono::microseconds(0));
        unlink(longFile.c_str());
        rmdir(dir.c_str());
    }

    // Drops the long file on the window and runs during() while it is being
    // scanned (slowed down, so that any machine sees it run), then lets the
    // scan end at full speed.
    void ScanLongFile(const std::function<void()>& during)
    {
        AnalysisQueue::SetStepDelay(std::chrono::microseconds(300));
        Drop({longFile}, false);
        Pump(10000, [&] { return frame->IsAnalysing() && Gauge()->GetValue() > 0; });
        EXPECT_TRUE(frame->IsAnalysing() && Gauge()->GetValue() > 0) << "the scan showed no progress";
        during();
        AnalysisQueue::SetStepDelay(std::chrono::microseconds(0));
        EXPECT_TRUE(WaitForAnalyses());
    }

    void ExpectNoAnalysis()
    {
        EXPECT_FALSE(frame->IsAnalysing());
        EXPECT_TRUE(Enabled(ID_OPEN));
        EXPECT_EQ(0, Gauge()->GetValue());
        EXPECT_FALSE(CancelButton()->IsEnabled());
    }

    void ClickAnnuler()
    {
        wxCommandEvent click(wxEVT_BUTTON, ID_CANCEL_ANALYSIS);
        click.SetEventObject(CancelButton());
        CancelButton()->GetEventHandler()->ProcessEvent(click);
    }

    wxButton* CancelButton() const { return dynamic_cast<wxButton*>(frame->FindWindow(ID_CANCEL_ANALYSIS)); }
    wxGauge* Gauge() const { return dynamic_cast<wxGauge*>(frame->FindWindowByName(wxS("gauge"))); }

    static std::string dir;
    static std::string longFile;
};

std::string OggScanWindow::dir;
std::string OggScanWindow::longFile;

TEST_F(OggScanWindow, ShowsAnOgmFileWithTwoAudioTracksAndSubtitles)
{
    Drop({TestFiles::Data("ogg/ogm-video-mp3-ac3-text.ogm")});
    EXPECT_EQ(wxS("Vimetra : ogm-video-mp3-ac3-text.ogm"), frame->GetTitle());
    EXPECT_EQ(wxS("OGG Movie"), Text(wxS("Type :")));
    EXPECT_EQ(Megabytes(TestFiles::ReadFile(TestFiles::Data("ogg/ogm-video-mp3-ac3-text.ogm")).size()),
              Text(wxS("Taille :")));
    EXPECT_EQ(wxS("XviD (4CC : XVID)"), Text(wxS("Codec vidéo :")));
    EXPECT_EQ(wxS("25.000 fps"), Text(wxS("Framerate :")));
    EXPECT_EQ(wxS("0.820 bits/px"), Text(wxS("Qualité :")));
    EXPECT_EQ(wxS("1"), Text(wxS("Nombre de pistes sous-titres :")));
    ASSERT_EQ(2u, Tracks()->GetCount());
    EXPECT_EQ(wxS("1 : MPEG-Layer3 (MP3), 2 canaux"), Tracks()->GetString(0));
    EXPECT_EQ(wxS("2 : AC3, 2 canaux"), Tracks()->GetString(1));
    EXPECT_EQ(wxS("MPEG-Layer3 (MP3) (0x0055)"), Text(wxS("Codec audio :")));
    Tracks()->SetSelection(1);
    wxCommandEvent pick(wxEVT_COMBOBOX, ID_AUDIO_TRACK);
    Tracks()->GetEventHandler()->ProcessEvent(pick);
    EXPECT_EQ(wxS("AC3 (0x2000)"), Text(wxS("Codec audio :")));
    EXPECT_EQ(wxS("48000 Hz"), Text(wxS("Fréquence :")));

    // An Ogg Vorbis file has no video.
    Drop({TestFiles::Data("ogg/oggenc-stereo-44100.ogg")});
    EXPECT_EQ(wxS("OGG Audio"), Text(wxS("Type :")));
    EXPECT_EQ(wxS("n/a"), Text(wxS("Résolution :")));
    EXPECT_EQ(wxS("Ogg Vorbis"), Text(wxS("Codec audio :")));
    EXPECT_EQ(wxS("0"), Text(wxS("Nombre de pistes sous-titres :")));
}

TEST_F(OggScanWindow, TwelveAudioTracksAreListedInNumericOrder)
{
    const std::string path = dir + "/twelve.ogg";
    ASSERT_TRUE(MakeTwelveVorbisStreams(path));
    Drop({path});
    ASSERT_EQ(12u, Tracks()->GetCount());
    for (unsigned k = 0; k < 12; ++k)
        EXPECT_EQ(wxString::Format(wxS("%u : Ogg Vorbis, 2 canaux"), k + 1), Tracks()->GetString(k));
    EXPECT_EQ(wxS("8000 Hz"), Text(wxS("Fréquence :")));
    // The tenth entry shows the tenth stream.
    Tracks()->SetSelection(9);
    wxCommandEvent pick(wxEVT_COMBOBOX, ID_AUDIO_TRACK);
    Tracks()->GetEventHandler()->ProcessEvent(pick);
    EXPECT_EQ(wxS("17000 Hz"), Text(wxS("Fréquence :")));
    EXPECT_EQ(wxS("73 kbits/s"), Text(wxS("Bitrate :"), 1));
    EXPECT_EQ(wxS("0 h 0 min 5 s"), Text(wxS("Durée :"), 1));
    EXPECT_EQ(wxS("n/a"), Text(wxS("Durée :")));
    unlink(path.c_str());
}

TEST_F(OggScanWindow, ALongScanMovesTheGaugeAndRunsToTheEnd)
{
    int gaugeSeen = 0;
    bool cancelEnabled = false;
    bool openEnabled = false;
    wxString mark;
    ScanLongFile([&] {
        gaugeSeen = Gauge()->GetValue();
        cancelEnabled = CancelButton()->IsEnabled();
        openEnabled = Enabled(ID_OPEN);
        // The row follows the scan's progress events, which a loaded
        // machine may deliver after the gauge's first move.
        Pump(3000, [&] { return Cell(0, 3).StartsWith(wxS("analyse")); });
        mark = Cell(0, 3);
    });
    EXPECT_GT(gaugeSeen, 0);
    EXPECT_TRUE(cancelEnabled);
    // Files can be added while others are read.
    EXPECT_TRUE(openEnabled);
    EXPECT_TRUE(mark.StartsWith(wxS("analyse"))) << mark.utf8_string();

    // Back at rest: gauge at 0, "Annuler" disabled, the whole file shown.
    EXPECT_EQ(wxS("Vimetra : long.ogm"), frame->GetTitle());
    EXPECT_GT(Seconds(Text(wxS("Durée :"))), 1900);
    EXPECT_EQ(wxString(), Text(wxS("Intégrité :")));
    EXPECT_EQ(wxString(), Cell(0, 3));
    ExpectNoAnalysis();
}

// The interrupted file says so in its row, in the panels (the integrity
// line, under the durations of the part read) and in its saved report.
TEST_F(OggScanWindow, AnnulerStopsTheScanAndTheWindowAndTheReportSaySo)
{
    ScanLongFile([&] { ClickAnnuler(); });
    EXPECT_EQ(wxS("Vimetra : long.ogm (analyse interrompue)"), frame->GetTitle());
    const long seconds = Seconds(Text(wxS("Durée :")));
    EXPECT_GT(seconds, 0);
    EXPECT_LT(seconds, 200) << "the scan went on after Annuler";
    EXPECT_EQ(wxS("OGG Movie"), Text(wxS("Type :")));
    EXPECT_EQ(wxS("analyse interrompue, durées calculées sur la partie lue"), FullText(wxS("Intégrité :")));
    EXPECT_EQ(wxS("analyse interrompue"), Cell(0, 3));
    ExpectNoAnalysis();

    // With no scan running, "Annuler" does nothing.
    ClickAnnuler();
    EXPECT_EQ(seconds, Seconds(Text(wxS("Durée :"))));

    // Its report says what it is.
    const std::string saved = dir + "/interrupted.txt";
    EXPECT_TRUE(Enabled(ID_SAVE));
    wxTEST_DIALOG(Command(ID_SAVE), Answer<wxFileDialog>([&](wxFileDialog* dialog) {
                      EXPECT_EQ(wxS("long.txt"), dialog->GetFilename());
                      Choose(dialog, saved);
                      return wxID_OK;
                  }));
    EXPECT_NE(std::string::npos,
              TestFiles::ReadFile(saved).find(u8"Intégrité : analyse interrompue, durées calculées sur la partie lue\r\n"));
    unlink(saved.c_str());

    // Analysed again to its end, it is a whole result like any other.
    Drop({longFile});
    EXPECT_EQ(1, FileList()->GetItemCount());
    EXPECT_EQ(wxS("Vimetra : long.ogm"), frame->GetTitle());
    EXPECT_GT(Seconds(Text(wxS("Durée :"))), 1900);
    EXPECT_EQ(wxString(), Text(wxS("Intégrité :")));
}

// A scan names its file in the title and shows its percentage on a gauge
// that can be seen; Escape and a real click on Annuler stop it, and the
// keyboard shortcuts still work once the focused Annuler is disabled.
TEST_F(OggScanWindow, AScanShowsItselfAndStopsOnEscapeOrAClickOnAnnuler)
{
    wxWindow* view = frame->FindWindowByName(wxS("gaugeView"));
    ASSERT_NE(nullptr, view);
    EXPECT_GE(view->GetSize().y, view->GetCharHeight());
    EXPECT_EQ(wxString(), view->GetLabel());

    wxUIActionSimulator input;
    for (const bool click : {false, true})
    {
        SCOPED_TRACE(click ? "click" : "Escape");
        frame->Raise();
        Pump(300, [&] { return frame->IsActive(); });
        wxString title;
        wxString figure;
        ScanLongFile([&] {
            Pump(300);
            title = frame->GetTitle();
            figure = view->GetLabel();
            if (click)
            {
                const wxRect button = CancelButton()->GetScreenRect();
                input.MouseMove(button.GetPosition() + button.GetSize() / 2);
                input.MouseClick();
            }
            else
            {
                input.Char(WXK_ESCAPE);
            }
            // Annuler goes grey as soon as it is heard.
            Pump(3000, [&] { return !CancelButton()->IsEnabled(); });
            EXPECT_FALSE(CancelButton()->IsEnabled());
        });
        EXPECT_EQ(wxS("Vimetra : analyse de long.ogm\u2026"), title);
        long percent = -1;
        EXPECT_TRUE(figure.EndsWith(wxS(" %")) && figure.BeforeFirst(' ').ToLong(&percent)) << figure;
        EXPECT_GT(percent, 0);
        EXPECT_LT(percent, 100);
        EXPECT_EQ(wxS("Vimetra : long.ogm (analyse interrompue)"), frame->GetTitle());
        EXPECT_EQ(wxString(), view->GetLabel());
        ExpectNoAnalysis();

        // Ctrl+O, pressed for real, opens the dialog.
        EXPECT_TRUE(CtrlOShowsTheOpenDialog(input));
    }
}

// While a file is read, the panels show that file, not the one before it
// under the new file's title.
TEST_F(OggScanWindow, DuringAScanThePanelsShowTheFileBeingRead)
{
    Drop({TestFiles::Data("avi/xvid-mp3.avi")});
    ASSERT_EQ(wxS("XviD (4CC : XVID)"), Text(wxS("Codec vidéo :")));
    wxString title, file, type, codec, integrity;
    ScanLongFile([&] {
        title = frame->GetTitle();
        file = FullText(wxS("Fichier :"));
        type = Text(wxS("Type :"));
        codec = Text(wxS("Codec vidéo :"));
        integrity = FullText(wxS("Intégrité :"));
    });
    EXPECT_EQ(wxS("Vimetra : analyse de long.ogm\u2026"), title);
    EXPECT_EQ(Path(longFile), file);
    EXPECT_NE(wxS("AVI Video"), type);
    EXPECT_EQ(wxString(), codec);
    EXPECT_EQ(wxS("analyse en cours…"), integrity);
    EXPECT_EQ(wxS("AVI Video"), Cell(0, 1)) << "the file before keeps its row";
}

// A file dropped during a scan is listed and read beside it: its record is
// on show before the scan has ended.
TEST_F(OggScanWindow, AFileDroppedDuringAScanIsReadBesideIt)
{
    bool shownDuringTheScan = false;
    ScanLongFile([&] {
        Drop({TestFiles::Data("avi/xvid-mp3.avi")}, false);
        EXPECT_EQ(2, FileList()->GetItemCount());
        EXPECT_EQ(1, frame->Selected());
        Pump(5000, [&] { return Text(wxS("Type :")) == wxS("AVI Video"); });
        shownDuringTheScan = frame->IsAnalysing() && Text(wxS("Type :")) == wxS("AVI Video");
    });
    EXPECT_TRUE(shownDuringTheScan);
    EXPECT_EQ(wxS("Vimetra : xvid-mp3.avi"), frame->GetTitle());
    EXPECT_EQ(wxS("OGG Movie"), Cell(0, 1));
    EXPECT_GT(Seconds(Cell(0, 2)), 1900);
    ExpectNoAnalysis();
}

// The about box, not being modal, does not hold the scan up; a file can be
// closed while another is read.
TEST_F(OggScanWindow, AFileCanBeClosedAndTheAboutBoxReadDuringAScan)
{
    Drop({TestFiles::Data("avi/xvid-mp3.avi")});
    bool aboutShown = false;
    ScanLongFile([&] {
        frame->Select(0);
        Command(ID_CLOSE);
        EXPECT_EQ(1, FileList()->GetItemCount());
        EXPECT_EQ(wxS("Vimetra : analyse de long.ogm\u2026"), frame->GetTitle());
        EXPECT_EQ(wxS("analyse en cours…"), FullText(wxS("Intégrité :")));
        Command(ID_ABOUT);
        aboutShown = AboutWindow() != nullptr;
    });
    EXPECT_TRUE(aboutShown);
    EXPECT_EQ(wxS("Vimetra : long.ogm"), frame->GetTitle());
    EXPECT_GT(Seconds(Text(wxS("Durée :"))), 1900);
    ExpectNoAnalysis();
    EXPECT_TRUE(CloseAboutWindow());
}

// Closing the window during a scan stops the scan, waits for the worker and
// destroys the window, whether or not the close request may be refused.
TEST_F(OggScanWindow, ClosingTheWindowDuringAScanStopsTheScanThenDestroysTheWindow)
{
    for (const bool force : {false, true})
    {
        SCOPED_TRACE(force ? "forced close" : "close");
        if (frame == nullptr)
        {
            frame = new MyFrame(wxS("Vimetra"), &wxGetApp());
            frame->Show(true);
            Pump(50);
        }
        wxWeakRef<MyFrame> watched(frame);
        AnalysisQueue::SetStepDelay(std::chrono::microseconds(300));
        Drop({longFile}, false);
        Pump(10000, [&] { return Gauge()->GetValue() > 0; });
        EXPECT_TRUE(frame->IsAnalysing());
        // The about box open does not keep the window from closing.
        Command(ID_ABOUT);
        frame->Close(force);
        AnalysisQueue::SetStepDelay(std::chrono::microseconds(0));
        Pump(100);
        wxTheApp->ProcessIdle();
        EXPECT_EQ(nullptr, watched.get());
        EXPECT_EQ(nullptr, AboutWindow());
        frame = nullptr;
        // No result comes for the window that went.
        Pump(100);
    }
}
