#ifndef VIMETRA_FUZZ_FUZZINPUT_H
#define VIMETRA_FUZZ_FUZZINPUT_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// One fuzz input run the way the program runs a file, from memory: probed,
// analysed, and the record (when one comes out) rendered as text and as
// XML. Shared by the libFuzzer targets and the replay test that runs every
// kept input under the normal build.
class FuzzInput
{
public:
    // "chain" (the whole probe, as the command line runs it), the fuzz
    // target of every format of the registry, in its order, then "tags"
    // (the bytes handed to each tag parser of formats/tags).
    static std::vector<std::string> Targets();
    static bool IsTarget(const std::string& name);

    // Returns "" when all went well, else what is wrong with the outcome
    // (a recognised file without a type, an XML report that does not parse,
    // tags beyond a parser's bound or not in UTF-8).
    static std::string Run(const std::string& target, const uint8_t* data, size_t size);
    static std::string RunFile(const std::string& target, const std::string& path);
};

#endif
