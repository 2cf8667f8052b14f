#ifndef VIMETRA_FORMATS_MATROSKA_EBMLWALK_H
#define VIMETRA_FORMATS_MATROSKA_EBMLWALK_H

#include <cstdint>
#include <limits>
#include <memory>
#include <string>

#include <ebml/EbmlElement.h>

#include "formats/matroska/EbmlFileIO.h"

template <class Target>
struct EbmlField;

// Reading of the element tree through libebml, bounded in time: a search
// for the next element reads at most 256 bytes, sizes are decoded from the
// file's own bytes, and a file is granted a budget of element headers.
// Values are read only when the file holds them whole.
class EbmlWalk
{
    // The class that a pointer to member belongs to.
    template <class Member>
    struct MemberOf;
    template <class Class, class Value>
    struct MemberOf<Value Class::*>
    {
        typedef Class Owner;
    };

public:
    // Where the next element of a master lies, as Next tells it.
    enum class Step
    {
        Child,   // an element inside the master
        End,     // the master's declared end
        Upper,   // an element of an enclosing level: a master of unknown size ends there
        Broken,  // the file ends, or its bytes form no element within the search budget
    };

    // What to do after a child has been handled.
    enum class After
    {
        Skip,  // go on after the child's declared end
        Here,  // go on where the handler left the file (after a child of unknown size)
        Stop,  // the master need not be read further
    };

    // The end of an element of unknown size.
    static constexpr uint64_t kUnknownEnd = std::numeric_limits<uint64_t>::max();

    explicit EbmlWalk(EbmlFileIO& file);

    // The next element at the cursor inside a master whose data ends at
    // end. For Child, the cursor is at the child's data, which runs from
    // start to stop (kUnknownEnd for an unknown size); for Upper, the cursor
    // is back at the start of the upper element.
    Step Next(const libebml::EbmlSemanticContext& context, uint64_t end, std::unique_ptr<libebml::EbmlElement>& element,
              uint64_t& start, uint64_t& stop);

    // Calls handle(element, start, stop) → After for each child of the master
    // whose data ends at end. True when the master was read to its end: its
    // declared end, an element of an upper level, or a handler's Stop.
    template <class Handle>
    bool Children(const libebml::EbmlSemanticContext& context, uint64_t end, Handle handle)
    {
        for (;;)
        {
            std::unique_ptr<libebml::EbmlElement> child;
            uint64_t start = 0;
            uint64_t stop = 0;
            const Step step = Next(context, end, child, start, stop);
            if (step == Step::End || step == Step::Upper)
                return true;
            if (step == Step::Broken)
                return false;
            const After next = handle(*child, start, stop);
            if (next == After::Stop)
                return true;
            if (next == After::Skip)
            {
                // A child of unknown size that was not read cannot be
                // stepped over without reading what it holds.
                if (stop == kUnknownEnd)
                    return false;
                io.setFilePointer(static_cast<::int64>(stop));
            }
        }
    }

    // Reads the children of the master whose data ends at end through a
    // table: a child with a row goes to its handler, the others are
    // stepped over. True as for Children.
    template <class Target>
    bool Read(const libebml::EbmlSemanticContext& context, uint64_t end, const EbmlField<Target>* table, Target& target)
    {
        return Children(context, end, [&](libebml::EbmlElement& element, uint64_t start, uint64_t stop) {
            return Dispatch(table, element, start, stop, target);
        });
    }

    // Hands one child to its row of the table; Skip when it has none.
    template <class Target>
    After Dispatch(const EbmlField<Target>* table, libebml::EbmlElement& element, uint64_t start, uint64_t stop,
                   Target& target)
    {
        for (; table->element != nullptr; ++table)
            if (Is(element, *table->element))
                return table->read(*this, element, start, stop, target);
        return After::Skip;
    }

    // A row's handler that stores the child's value in the member Field of
    // the target: an unsigned integer, a float or a text, by the member's
    // type. A value that cannot be read leaves the member as it was.
    template <auto Field>
    static After Store(EbmlWalk& walk, libebml::EbmlElement& element, uint64_t, uint64_t,
                       typename MemberOf<decltype(Field)>::Owner& target)
    {
        walk.ReadValue(element, target.*Field);
        return After::Skip;
    }

    static bool Is(const libebml::EbmlElement& element, const libebml::EbmlCallbacks& kind)
    {
        return libebml::EbmlId(element) == EBML_INFO_ID(kind);
    }
    template <class Kind>
    static bool Is(const libebml::EbmlElement& element)
    {
        return Is(element, EBML_INFO(Kind));
    }

    // The value of the element at the cursor. False when the file cuts it
    // short or it is of another type; a float is read but refused when it
    // is not finite. Texts longer than 256 bytes are not read.
    bool ReadValue(libebml::EbmlElement& element, uint64_t& value);
    bool ReadValue(libebml::EbmlElement& element, double& value);
    bool ReadValue(libebml::EbmlElement& element, std::string& text);
    // A text element of up to maxBytes (tag values, names, titles), its
    // bytes as the file has them up to the first NUL, never through
    // libebml's decoder. False when longer, cut short or no text.
    bool ReadText(libebml::EbmlElement& element, std::string& text, uint64_t maxBytes);

    EbmlFileIO& io;

private:
    // Whether the element's value lies whole in the file.
    bool InFile(const libebml::EbmlElement& element);
    template <class Number, class Value>
    bool ReadNumber(libebml::EbmlElement& element, Value& value);

    unsigned elementsLeft;
};

// One row of the table of a master: a child element, and what reading it
// does to the Target that the master fills. A row with a null element ends
// a table.
template <class Target>
struct EbmlField
{
    typedef EbmlWalk::After (*Handler)(EbmlWalk& walk, libebml::EbmlElement& element, uint64_t start, uint64_t stop,
                                       Target& target);

    const libebml::EbmlCallbacks* element;
    Handler read;
};

#endif
