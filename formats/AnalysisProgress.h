#ifndef VIMETRA_FORMATS_ANALYSISPROGRESS_H
#define VIMETRA_FORMATS_ANALYSISPROGRESS_H

#include <cstdint>

// How far a long analysis has come, for whoever shows it (the window's
// gauge). Analysers call it between reads; it knows nothing of the format,
// and an analysis given none runs as fast as it can.
class AnalysisProgress
{
public:
    virtual ~AnalysisProgress() = default;
    // A scan of length bytes begins; it may be cancelled from now on.
    virtual void Begin(uint64_t length) = 0;
    // The scan has read up to position (at most the length given to Begin).
    virtual void Advance(uint64_t position) = 0;
    // The scan is over, finished or stopped.
    virtual void End() = 0;
    // Whether the scan should stop at its next step.
    virtual bool Cancelled() const = 0;
};

#endif
