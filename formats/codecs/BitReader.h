#ifndef VIMETRA_FORMATS_CODECS_BITREADER_H
#define VIMETRA_FORMATS_CODECS_BITREADER_H

#include <cstddef>
#include <cstdint>

// Fields of codec headers that are not byte aligned, read most significant
// bit first. A read past the end gives 0 and leaves the reader failed, so
// that a parser reads its fields in a row and checks Ok() once.
class BitReader
{
public:
    BitReader(const unsigned char* bytes, size_t size) : data(bytes), bits(size * 8) {}

    // count is 0 to 32.
    uint32_t Bits(unsigned count)
    {
        if (failed || bits - position < count)
        {
            failed = true;
            return 0;
        }
        uint32_t value = 0;
        for (unsigned i = 0; i < count; ++i, ++position)
            value = value << 1 | ((data[position / 8] >> (7 - position % 8)) & 1u);
        return value;
    }
    bool Flag() { return Bits(1) != 0; }
    void Skip(size_t count)
    {
        if (failed || bits - position < count)
            failed = true;
        else
            position += count;
    }
    // An unsigned Exp-Golomb code, ue(v) of H.264: as many zero bits as the
    // value has bits after the first, then the value plus one. Longer than
    // 32 bits fails.
    uint32_t Golomb()
    {
        unsigned zeros = 0;
        while (!failed && Bits(1) == 0)
        {
            if (++zeros > 31)
                failed = true;
        }
        if (failed)
            return 0;
        return static_cast<uint32_t>((uint64_t(1) << zeros) - 1 + Bits(zeros));
    }
    // se(v): 1, -1, 2, -2... from ue(v) 1, 2, 3, 4...
    int32_t SignedGolomb()
    {
        const uint32_t code = Golomb();
        return code & 1 ? static_cast<int32_t>((code + 1) / 2) : -static_cast<int32_t>(code / 2);
    }
    bool Ok() const { return !failed; }
    size_t Position() const { return position; }

private:
    const unsigned char* data;
    size_t bits;
    size_t position = 0;
    bool failed = false;
};

#endif
