#include "formats/matroska/EbmlWalk.h"

#include <algorithm>
#include <cmath>

#include <ebml/EbmlFloat.h>
#include <ebml/EbmlString.h>
#include <ebml/EbmlUInteger.h>
#include <ebml/EbmlUnicodeString.h>

using libebml::EbmlElement;
using libebml::EbmlId;

namespace
{
// Bytes that one search for the next element may read: an element header
// takes at most 12, the rest is libebml's resynchronisation over damage.
const uint64_t kSearchBytes = 256;
// Element headers read in one file, whatever the file holds: bounds the
// time spent on a file made of millions of tiny elements (each may cost a
// block read of 4 KiB). Real files need a few hundred: some tens per track.
const unsigned kMaxElements = 8192;
// Longest text value read (CodecID, DocType, tag names and values); a
// longer one is passed over rather than allocated.
const uint64_t kMaxText = 256;
}

EbmlWalk::EbmlWalk(EbmlFileIO& file) : io(file), elementsLeft(kMaxElements) {}

EbmlWalk::Step EbmlWalk::Next(const libebml::EbmlSemanticContext& context, uint64_t end,
                              std::unique_ptr<EbmlElement>& element, uint64_t& start, uint64_t& stop)
{
    element.reset();
    const uint64_t position = io.getFilePointer();
    if (end != kUnknownEnd && position >= end)
        return Step::End;
    if (elementsLeft == 0)
        return Step::Broken;
    --elementsLeft;
    int level = 0;
    io.SetBudget(kSearchBytes);
    EbmlElement* found = EbmlElement::FindNextElement(io, context, level,
                                                      end == kUnknownEnd ? kUnknownEnd : end - position, true);
    io.SetBudget(kUnknownEnd);
    if (found == nullptr)
        return Step::Broken;
    element.reset(found);
    if (level > 0)
    {
        io.setFilePointer(static_cast<::int64>(found->GetElementPosition()));
        element.reset();
        return Step::Upper;
    }
    // The size as the file declares it, decoded again from its bytes:
    // libmatroska creates a Segment as of unknown size and libebml keeps
    // it so whatever size the file gives.
    start = io.getFilePointer();
    const uint64_t sizeAt = found->GetElementPosition() + EbmlId(*found).GetLength();
    unsigned char bytes[8];
    ::uint32 length = static_cast<::uint32>(start - sizeAt);
    if (start <= sizeAt || length > sizeof bytes)
        return Step::Broken;
    io.setFilePointer(static_cast<::int64>(sizeAt));
    if (io.read(bytes, length) != length)
        return Step::Broken;
    ::uint64 unknown = 0;
    const ::uint64 size = libebml::ReadCodedSizeValue(bytes, length, unknown);
    if (length == 0)
        return Step::Broken;
    stop = size == unknown ? kUnknownEnd : start + size;
    return Step::Child;
}

// libebml throws when a value's bytes are cut short, and then leaks what
// it allocated for a text: values that the file cuts are not read.
bool EbmlWalk::InFile(const EbmlElement& element)
{
    const uint64_t position = io.getFilePointer();
    return position <= io.Length() && element.GetSize() <= io.Length() - position;
}

// The value of a number element of libebml's class Number.
template <class Number, class Value>
bool EbmlWalk::ReadNumber(EbmlElement& element, Value& value)
{
    if (!InFile(element))
        return false;
    Number* number = dynamic_cast<Number*>(&element);
    if (number == nullptr)
        return false;
    number->ReadData(io, libebml::SCOPE_ALL_DATA);
    value = number->GetValue();
    return true;
}

bool EbmlWalk::ReadValue(EbmlElement& element, uint64_t& value)
{
    return ReadNumber<libebml::EbmlUInteger>(element, value);
}

bool EbmlWalk::ReadValue(EbmlElement& element, double& value)
{
    return ReadNumber<libebml::EbmlFloat>(element, value) && std::isfinite(value);
}

// libebml allocates a text by its declared size: longer ones are not read.
bool EbmlWalk::ReadValue(EbmlElement& element, std::string& text)
{
    if (element.GetSize() > kMaxText || !InFile(element))
        return false;
    if (libebml::EbmlString* ascii = dynamic_cast<libebml::EbmlString*>(&element))
    {
        ascii->ReadData(io, libebml::SCOPE_ALL_DATA);
        text = ascii->GetValue();
        return true;
    }
    // UTF-8 texts (tag names and values) are read here: libebml's decoder
    // throws on a sequence cut at the end, and then leaks its buffer. Only
    // ASCII is compared with them.
    if (dynamic_cast<libebml::EbmlUnicodeString*>(&element) != nullptr)
    {
        char bytes[kMaxText];
        const size_t size = static_cast<size_t>(element.GetSize());
        if (io.read(bytes, size) != size)
            return false;
        text.assign(bytes, std::find(bytes, bytes + size, '\0'));
        return true;
    }
    return false;
}

bool EbmlWalk::ReadText(EbmlElement& element, std::string& text, uint64_t maxBytes)
{
    if (element.GetSize() > maxBytes || !InFile(element))
        return false;
    if (dynamic_cast<libebml::EbmlString*>(&element) == nullptr &&
        dynamic_cast<libebml::EbmlUnicodeString*>(&element) == nullptr)
        return false;
    std::string bytes(static_cast<size_t>(element.GetSize()), '\0');
    if (!bytes.empty() && io.read(&bytes[0], bytes.size()) != bytes.size())
        return false;
    text.assign(bytes.c_str());
    return true;
}
