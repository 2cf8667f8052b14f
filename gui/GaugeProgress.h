#ifndef VIMETRA_GUI_GAUGEPROGRESS_H
#define VIMETRA_GUI_GAUGEPROGRESS_H

#include <chrono>
#include <cstdint>

#include "formats/AnalysisProgress.h"

class wxApp;
class wxButton;
class wxGauge;

// The window's view of a running scan: the gauge follows the read
// position, "Annuler" is enabled while the scan runs, and the window's
// events run now and then so that it stays responsive and Annuler can be
// pressed. Any of the three may be null.
class GaugeProgress : public AnalysisProgress
{
public:
    GaugeProgress(wxGauge* gauge, wxButton* cancel, wxApp* app);

    void Begin(uint64_t length) override;
    void Advance(uint64_t position) override;
    void End() override;
    // The window cancels through CAnalyser::Cancel, which the format hears.
    bool Cancelled() const override { return false; }

    // How often a scan lets the window's events run (50 ms). Tests of the
    // window shorten it so that a scan of a few megabytes, over in
    // milliseconds, still lets events run.
    static void SetEventInterval(std::chrono::milliseconds interval);

private:
    // Runs the window's events when the interval has passed since they last ran.
    void YieldIfDue();

    wxGauge* gauge;
    wxButton* cancel;
    wxApp* app;
    uint64_t length = 0;
    uint32_t shift = 0;  // positions >> shift go to the gauge
    std::chrono::steady_clock::time_point lastYield;
};

#endif
