#ifndef VIMETRA_FUZZ_FUZZINPUT_H
#define VIMETRA_FUZZ_FUZZINPUT_H

#include <cstddef>
#include <cstdint>
#include <string>

// One fuzz input run the way the program runs a file: written to a real
// file, opened by name, analysed, and the record (when one comes out)
// rendered as text and as XML. Shared by the libFuzzer targets and the
// replay test that runs every kept input under the normal build.
class FuzzInput
{
public:
    enum Target
    {
        Chain,  // the whole analyser chain, as the command line uses it
        Avi,
        Ogm,
        Mp3,
        Asf,
        Flac,
        Wave,
        Aiff,
        Matroska,
        Iso,
    };

    static bool TargetFromName(const std::string& name, Target& target);

    // Returns "" when all went well, else what is wrong with the outcome
    // (an XML report that does not parse).
    static std::string Run(Target target, const uint8_t* data, size_t size);
    static std::string RunFile(Target target, const std::string& path);
};

#endif
