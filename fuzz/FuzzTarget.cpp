// libFuzzer entry: one binary per analyser target, chosen at build time
// with VIMETRA_FUZZ_TARGET (chain, or the name of one analyser: see
// fuzz/CMakeLists.txt).
#include <cstdio>
#include <cstdlib>

#include <wx/log.h>

#include "app/FileNameEncoding.h"
#include "fuzz/FuzzInput.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FileNameEncoding::Install();
    wxLog::EnableLogging(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!FuzzInput::IsTarget(VIMETRA_FUZZ_TARGET))
        std::abort();
    const std::string problem = FuzzInput::Run(VIMETRA_FUZZ_TARGET, data, size);
    if (!problem.empty())
    {
        std::fprintf(stderr, "%s\n", problem.c_str());
        std::abort();
    }
    return 0;
}
