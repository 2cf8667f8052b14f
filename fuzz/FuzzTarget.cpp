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
    FuzzInput::Target target = FuzzInput::Chain;
    if (!FuzzInput::TargetFromName(VIMETRA_FUZZ_TARGET, target))
        std::abort();
    const std::string problem = FuzzInput::Run(target, data, size);
    if (!problem.empty())
    {
        std::fprintf(stderr, "%s\n", problem.c_str());
        std::abort();
    }
    return 0;
}
