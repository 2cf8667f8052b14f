#include "gui/GaugeProgress.h"

#include <algorithm>
#include <atomic>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/filename.h>
#include <wx/gauge.h>

#include "formats/CAnalyser.h"

namespace
{
const uint64_t kGaugeMax = 32760;  // largest gauge range

// The window's events run whenever this much time has passed since they
// last ran, whatever the page size and the storage speed: the window
// answers within twice this time. Only the window's thread reads it.
std::atomic<long> eventIntervalMs(50);
}

void GaugeProgress::SetEventInterval(std::chrono::milliseconds interval)
{
    eventIntervalMs = static_cast<long>(interval.count());
}

GaugeProgress::GaugeProgress(wxGauge* g, wxButton* c, wxApp* a) : gauge(g), cancel(c), app(a)
{
}

void GaugeProgress::Begin(uint64_t fileLength)
{
    if (cancel != nullptr)
        cancel->Enable(true);
    // Positions are 64-bit so that files past 2 and 4 GiB still move the
    // gauge forward; the shift brings the length under the gauge's limit.
    length = fileLength;
    shift = 0;
    while ((length >> shift) > kGaugeMax)
        ++shift;
    if (gauge != nullptr)
    {
        gauge->SetRange(static_cast<int>(length >> shift));
        gauge->SetValue(0);
    }
    lastYield = std::chrono::steady_clock::now();
}

void GaugeProgress::Advance(uint64_t position)
{
    // The reader never goes past the length the file had at the start, so
    // the gauge never goes past its range.
    if (gauge != nullptr)
        gauge->SetValue(static_cast<int>(std::min<uint64_t>(std::min(position, length) >> shift, kGaugeMax)));
    YieldIfDue();
}

void GaugeProgress::End()
{
    if (gauge != nullptr)
        gauge->SetValue(0);
    if (cancel != nullptr)
        cancel->Enable(false);
}

void GaugeProgress::YieldIfDue()
{
    // steady_clock is read through the vDSO: a few nanoseconds a call.
    const auto now = std::chrono::steady_clock::now();
    if (now - lastYield >= std::chrono::milliseconds(eventIntervalMs.load()))
    {
        if (app != nullptr)
            app->Yield(false);
        // Measured after the events ran, so that a slow handler does not
        // make the next call come at once.
        lastYield = std::chrono::steady_clock::now();
    }
}

// The window's form of CAnalyser::AnalyseFile lives here, with the only
// code that knows the gauge, the button and the application.
bool CAnalyser::AnalyseFile(const wxFileName& fileName, wxGauge* gauge, wxButton* cancel, wxApp* app)
{
    if (gauge == nullptr && cancel == nullptr && app == nullptr)
        return AnalyseFile(fileName, static_cast<AnalysisProgress*>(nullptr));
    GaugeProgress progress(gauge, cancel, app);
    return AnalyseFile(fileName, &progress);
}
