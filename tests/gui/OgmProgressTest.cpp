#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/filename.h>
#include <wx/frame.h>
#include <wx/gauge.h>

#include "tests/OggPages.h"
#include "tests/TestFiles.h"
#include "formats/CAnalyser.h"
#include "model/CMediaInfo.h"

// The Ogg scan with the window's controls: a real gauge, button and the
// application object, on a frame that is never shown.
namespace
{
using OggPages::kFirst;
using OggPages::Page;
using OggPages::VorbisId;

// A mono 8000 Hz Vorbis stream of `pages` pages: the identification header,
// then page i (from 2) at granule position 8000 × (i − 1), i − 1 seconds.
std::string VorbisFile(int pages)
{
    std::string file = Page(7, 0, kFirst, 0, {VorbisId(1, 8000, 0)});
    for (int i = 2; i <= pages; ++i)
        file += Page(7, static_cast<uint32_t>(i - 1), 0, 8000 * (i - 1), {std::string(100, 'a')});
    return file;
}

// Records what the scan does to the gauge, and whether the cancel button was
// enabled at each step.
class RecordingGauge : public wxGauge
{
public:
    RecordingGauge(wxWindow* parent, wxButton* cancelButton)
        : wxGauge(parent, wxID_ANY, 100), button(cancelButton)
    {
    }
    void SetRange(int range) override
    {
        ranges.push_back(range);
        wxGauge::SetRange(range);
    }
    void SetValue(int value) override
    {
        times.push_back(std::chrono::steady_clock::now());
        if (delay.count() != 0)
            std::this_thread::sleep_for(delay);
        values.push_back(value);
        enabled.push_back(button->IsEnabled());
        wxGauge::SetValue(value);
    }

    wxButton* button;
    std::vector<int> ranges;
    std::vector<int> values;
    std::vector<bool> enabled;
    std::vector<std::chrono::steady_clock::time_point> times;  // when each value came
    std::chrono::milliseconds delay{0};                          // time each step takes
};

class OgmProgress : public ::testing::Test
{
protected:
    void SetUp() override
    {
        frame = new wxFrame(nullptr, wxID_ANY, "test");
        button = new wxButton(frame, wxID_ANY, "Annuler");
        button->Enable(false);
        gauge = new RecordingGauge(frame, button);
        dir = TestFiles::TempDir();
    }
    void TearDown() override
    {
        frame->Destroy();
    }

    // Runs the chain as the window does; the record is kept in info.
    bool Analyse(const std::string& path)
    {
        CAnalyser analyser;
        current = &analyser;
        const bool ok = analyser.AnalyseFile(wxFileName(path), gauge, button, wxTheApp);
        current = nullptr;
        info.reset(analyser.GetInfo());
        return ok;
    }

    std::string dir;
    wxFrame* frame = nullptr;
    wxButton* button = nullptr;
    RecordingGauge* gauge = nullptr;
    CAnalyser* current = nullptr;
    std::unique_ptr<CMediaInfo> info;
};
}

TEST_F(OgmProgress, SmallFileRangeIsItsLength)
{
    const std::string path = dir + "/small.ogg";
    const std::string bytes = VorbisFile(20);
    ASSERT_LT(bytes.size(), 32760u);
    TestFiles::WriteFile(path, bytes);
    ASSERT_TRUE(Analyse(path));

    ASSERT_EQ(std::vector<int>{static_cast<int>(bytes.size())}, gauge->ranges);
    // Start at 0, one step per page at the reader's position (the whole
    // file after the first read), back to 0 at the end.
    std::vector<int> expected(1, 0);
    expected.insert(expected.end(), 20, static_cast<int>(bytes.size()));
    expected.push_back(0);
    EXPECT_EQ(expected, gauge->values);
    // Enabled from before the first step to after the last page, then off.
    for (size_t i = 0; i + 1 < gauge->enabled.size(); ++i)
        EXPECT_TRUE(gauge->enabled[i]) << i;
    EXPECT_FALSE(button->IsEnabled());
    EXPECT_EQ(0, gauge->GetValue());
    EXPECT_EQ(19u, info->GetAudioDuration(0));
}

TEST_F(OgmProgress, LargeLengthIsShifted)
{
    // 100 MiB: real pages, then a hole up to the length.
    const std::string path = dir + "/large.ogg";
    TestFiles::WriteFile(path, VorbisFile(3));
    ASSERT_EQ(0, truncate(path.c_str(), 104857600));
    ASSERT_TRUE(Analyse(path));
    unlink(path.c_str());

    ASSERT_EQ(std::vector<int>{25600}, gauge->ranges);  // shift 12
    EXPECT_EQ((std::vector<int>{0, 32768 >> 12, 32768 >> 12, 32768 >> 12, 0}), gauge->values);
    EXPECT_FALSE(button->IsEnabled());
    EXPECT_EQ(2u, info->GetAudioDuration(0));
}

// A file past 4 GiB: the last page, beyond 4.5 GiB, is read and moves the
// gauge to its end.
TEST_F(OgmProgress, FileLargerThanFourGiB)
{
    const std::string path = dir + "/huge.ogg";
    const int64_t farOffset = INT64_C(4831838208);  // 4.5 GiB, a multiple of 32768
    FILE* out = std::fopen(path.c_str(), "wb");
    ASSERT_NE(nullptr, out);
    const std::string head = VorbisFile(2);
    const std::string tail = Page(7, 2, 0, 8000 * 3600, {std::string(100, 'a')});
    std::fwrite(head.data(), 1, head.size(), out);
    ASSERT_EQ(0, fseeko(out, farOffset, SEEK_SET));
    std::fwrite(tail.data(), 1, tail.size(), out);
    std::fclose(out);
    const int64_t length = farOffset + static_cast<int64_t>(tail.size());

    const bool ok = Analyse(path);
    unlink(path.c_str());
    ASSERT_TRUE(ok);
    EXPECT_EQ(3600u, info->GetAudioDuration(0));
    // Shift 18: the smallest that brings the length under 32761.
    const int range = static_cast<int>(length >> 18);
    ASSERT_EQ(std::vector<int>{range}, gauge->ranges);
    EXPECT_EQ((std::vector<int>{0, 0, 0, range, 0}), gauge->values);
}

// The cancel button's command, as the window wires it, runs inside the
// scan's Yield, which comes once 50 ms have passed since the scan started;
// the scan stops after reading one more page and the partial record is the
// result. Each step of the gauge here takes 10 ms, as a slow disk would.
TEST_F(OgmProgress, CancelDuringTheScan)
{
    const std::string path = dir + "/long.ogg";
    TestFiles::WriteFile(path, VorbisFile(400));
    gauge->delay = std::chrono::milliseconds(10);
    size_t stepsWhenCancelled = 0;
    bool enabledWhenCancelled = false;
    std::chrono::steady_clock::duration waited{};
    button->Bind(wxEVT_BUTTON, [&](wxCommandEvent&) {
        stepsWhenCancelled = gauge->values.size() - 1;
        enabledWhenCancelled = button->IsEnabled();
        waited = std::chrono::steady_clock::now() - gauge->times.front();
        if (current != nullptr)
            current->Cancel();
    });
    // Queued now, delivered only when the scan lets events run.
    wxCommandEvent* click = new wxCommandEvent(wxEVT_BUTTON, button->GetId());
    click->SetEventObject(button);
    button->GetEventHandler()->QueueEvent(click);

    EXPECT_TRUE(Analyse(path));
    ASSERT_GT(stepsWhenCancelled, 0u);
    // Not before 50 ms; and since every step takes at least 10 ms, no later
    // than the fifth step.
    EXPECT_GE(waited, std::chrono::milliseconds(50));
    EXPECT_LE(stepsWhenCancelled, 5u);
    EXPECT_TRUE(enabledWhenCancelled);
    EXPECT_FALSE(button->IsEnabled());
    EXPECT_EQ(0, gauge->GetValue());
    // Pages 1 to stepsWhenCancelled were handled, the last at granule
    // 8000 × (steps − 1).
    ASSERT_EQ(1u, info->GetAudioTrackCount());
    EXPECT_EQ(stepsWhenCancelled - 1, info->GetAudioDuration(0));
    EXPECT_STREQ("OGG Audio", info->GetType());
    // The steps and the reset.
    EXPECT_EQ(1u + stepsWhenCancelled + 1u, gauge->values.size());
}

// Without the controls (the command-line mode) nothing is cancelled and the
// whole file is read.
TEST_F(OgmProgress, NoControlsNoEvents)
{
    const std::string path = dir + "/long.ogg";
    TestFiles::WriteFile(path, VorbisFile(400));
    bool handled = false;
    button->Bind(wxEVT_BUTTON, [&](wxCommandEvent&) { handled = true; });
    button->GetEventHandler()->QueueEvent(new wxCommandEvent(wxEVT_BUTTON, button->GetId()));
    CMediaInfo* record = nullptr;
    ASSERT_TRUE(TestFiles::Analyse(path, record));
    info.reset(record);
    EXPECT_FALSE(handled);
    EXPECT_EQ(399u, info->GetAudioDuration(0));
    wxTheApp->ProcessPendingEvents();
    EXPECT_TRUE(handled);
}
