/*
 * Checks the tables that map a video four-byte code or an audio format tag to the text shown for
 * it. Small helpers chain lookup and formatting just as a report needs them, and lists of cases
 * feed them odd input: mixed case, zero bytes, unknown codes. Further lists pin the tables
 * themselves by position, because where two rows match the same code the earlier one answers, so
 * row order is part of the behaviour. The remaining tests sweep whole tables, including rows
 * appended later, for lookup, length and character set. No state passes from one test to another.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <strings.h>
#include <iterator>
#include <string>
#include <vector>

#include "formats/codecs/AudioCodecTable.h"
#include "formats/codecs/VideoCodecTable.h"
#include "model/AudioTrack.h"
#include "model/CMediaInfo.h"

namespace
{

// The codec text a file with this four-byte code gets: lookup, then format.
std::string VideoText(const char code[4])
{
    // The code goes in twice because the text shows it as the file has it, not as the table spells
    // it: "xvid" finds the XVID row but gives "XviD (4CC : xvid)". A failed lookup hands on a null
    // name, which the formatter turns into "Inconnu".
    return FormatVideoCodec(FindVideoCodec(code), code);
}

std::string AudioText(uint16_t tag)
{
    // As for video, a null name from the lookup is passed straight on: 0x1234 has no row and
    // becomes "Inconnu (0x1234)".
    return FormatAudioCodec(FindAudioCodec(tag), tag);
}

// The keys in table order. The order decides which row answers a code that
// two rows match, so it is checked against this listing key by key.
const char* const kVideoKeys[] = {
    "_BIT", "_JPG", "_PNG", "_RAW", "_RGB", "_RL4", "_RL8", "3IV1", "3IV2", "3IVX",
    "AASC", "ABYR", "AEMI", "AFLC", "AFLI", "AMPG", "ANIM", "AP41", "ASV1", "ASV2",
    "ASVX", "AUR2", "AURA", "AVDJ", "AVRN", "AYUV", "AZPR", "BGR ", "BINK", "BLZ0",
    "BT20", "BTCV", "BTVC", "BW10", "CC12", "CDVC", "CFCC", "CGDI", "CHAM", "CJPG",
    "CLJR", "CMYK", "CPLA", "CRAM", "CVID", "CWLT", "CYUV", "CYUY", "D261", "D263",
    "DIB ", "DIV1", "DIV2", "DIV3", "DIV4", "DIV5", "DIV6", "DIVX", "DMB1", "DMB2",
    "DPS0", "DPSC", "DSVD", "DUCK", "DV25", "DV50", "DVAN", "DVC ", "DVCP", "DVE2",
    "DVHD", "DVMA", "DVSD", "DVSL", "DVX1", "DVX2", "DVX3", "DX50", "DXT1", "DXT2",
    "DXT3", "DXT4", "DXT5", "DXTC", "DXTn", "EKQ0", "ELK0", "EM2V", "ESCP", "ETV1",
    "ETV2", "ETVC", "FLIC", "FLJP", "FRWA", "FRWD", "FRWT", "FRWU", "FVF1", "GLZW",
    "GPEG", "GWLT", "H260", "H261", "H262", "H263", "H264", "H265", "H266", "H267",
    "H268", "H269", "HFYU", "HMCR", "HMRR", "I263", "i263", "I420", "IAN ", "ICLB",
    "IF09", "IGOR", "IJPG", "ILVC", "ILVR", "IPDV", "IR21", "IRAW", "IUYV", "IV30",
    "IV31", "IV32", "IV33", "IV34", "IV35", "IV36", "IV37", "IV38", "IV39", "IV40",
    "IV41", "IV42", "IV43", "IV44", "IV45", "IV46", "IV47", "IV48", "IV49", "IV50",
    "IY41", "IYU1", "IYU2", "IYUV", "JBYR", "JPEG", "JPGL", "KMVC", "LEAD", "Ljpg",
    "LSVM", "M261", "M263", "M4S2", "MC12", "MCAM", "MDVD", "MJ2C", "MJPA", "MJPB",
    "mJPG", "MJPG", "MMES", "MP2v", "MP42", "MP43", "MP4S", "MP4V", "MPEG", "MPG1",
    "MPG2", "MPG3", "MPG4", "MPGI", "MPNG", "MRCA", "MRLE", "MSS1", "MSVC", "MSZH",
    "MTX1", "MTX2", "MTX3", "MTX4", "MTX5", "MTX6", "MTX7", "MTX8", "MTX9", "MV12",
    "MWV1", "nAVI", "NT00", "NTN1", "NUV1", "NVS0", "NVS1", "NVS2", "NVS3", "NVS4",
    "NVS5", "NVT0", "NVT1", "NVT2", "NVT3", "NVT4", "NVT5", "PDVC", "PGVV", "PHMO",
    "PIM1", "PIM2", "PIMJ", "PIXL", "PVEZ", "PVMM", "PVW2", "Q1.0", "Q1.1", "QPEG",
    "RGB ", "RGBA", "RGBT", "RLE ", "RLE4", "RLE8", "RMP4", "ROQV", "RPZA", "RT21",
    "RUD0", "RV10", "RV13", "RV20", "RV30", "RV40", "RVX ", "s422", "SDCC", "SFMC",
    "SMC ", "SMSC", "SMSD", "smsv", "SP54", "SPIG", "SPLC", "SQZ2", "STVA", "STVB",
    "STVC", "STVX", "STVY", "SV10", "SVQ1", "SVQ3", "T420", "TLMS", "TLST", "TM20",
    "TM2A", "TM2X", "TMIC", "TMOT", "TR20", "TSCC", "TV10", "TVJP", "TVMJ", "TY0N",
    "TY2C", "TY2N", "U263", "UCOD", "ULTI", "UMP4", "UYNV", "UYVP", "UYVY", "V261",
    "V422", "V655", "VCR1", "VCR2", "VCR3", "VCR4", "VCR5", "VCR6", "VCR7", "VCR8",
    "VCR9", "VDCT", "VDOM", "VDOW", "VDTZ", "VGPX", "VIDS", "VIFP", "VIV1", "VIV2",
    "VIVO", "VIXL", "VLV1", "VP30", "VP31", "VQC2", "VTLP", "VX1K", "VX2K", "VXSP",
    "VYU9", "VYUY", "WBVC", "WHAM", "WINX", "WJPG", "WMV1", "WMV2", "WNV1", "x263",
    "XLV0", "WMPG", "XVID", "XXAN", "XYZP", "Y211", "Y411", "Y41B", "Y41P", "Y41T",
    "Y422", "Y42B", "Y42T", "Y8  ", "Y800", "YC12", "YU92", "YUNV", "YUV8", "YUV9",
    "YUVP", "YUY2", "YUYV", "YV12", "YVU9", "YVYU", "ZLIB", "ZPEG",
};

// The tags in table order, ascending, with 0x0101 listed twice on purpose: rows 88 and 89 share
// it. Dropping the second one would shift every later tag by a row and break the comparison by
// position.
const uint16_t kAudioTags[] = {
    0x0000, 0x0001, 0x0002, 0x0003, 0x0004, 0x0005, 0x0006, 0x0007, 0x0008, 0x0010, 0x0011, 0x0012, 0x0013, 0x0014, 0x0015, 0x0016,
    0x0017, 0x0018, 0x0019, 0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027, 0x0028, 0x0030, 0x0031, 0x0032, 0x0033,
    0x0034, 0x0035, 0x0036, 0x0037, 0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x0040, 0x0041, 0x0042, 0x0050, 0x0052, 0x0053,
    0x0055, 0x0059, 0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067, 0x0069, 0x0070, 0x0071, 0x0072, 0x0073, 0x0074,
    0x0075, 0x0076, 0x0077, 0x0078, 0x0079, 0x0080, 0x0081, 0x0082, 0x0083, 0x0084, 0x0085, 0x0086, 0x0088, 0x0089, 0x0091, 0x0092,
    0x0093, 0x0094, 0x0097, 0x0098, 0x0099, 0x00A0, 0x0100, 0x0101, 0x0101, 0x0102, 0x0103, 0x0111, 0x0112, 0x0123, 0x0125, 0x0130,
    0x0131, 0x0132, 0x0133, 0x0134, 0x0135, 0x0140, 0x0150, 0x0151, 0x0155, 0x0160, 0x0161, 0x0162, 0x0163, 0x0200, 0x0202, 0x0203,
    0x0210, 0x0220, 0x0230, 0x0240, 0x0250, 0x0251, 0x0260, 0x0270, 0x0300, 0x0400, 0x0401, 0x0450, 0x0680, 0x0681, 0x08AE, 0x1000,
    0x1001, 0x1002, 0x1003, 0x1004, 0x1100, 0x1101, 0x1102, 0x1103, 0x1104, 0x1400, 0x1401, 0x1500, 0x181C, 0x1FC4, 0x2000, 0x2001,
    0x674F, 0x6750, 0x6751, 0x676F, 0x6770, 0x6771, 0x7A21, 0x7A22, 0xFFFF,
};

// Ties a text to a position instead of a key, so that a row which the lookup cannot reach, being
// hidden by an earlier one, can be checked too.
struct FixedText
{
    // Must be at least 1: the test reads index row - 1, and 0 would wrap round to the largest
    // size_t.
    size_t row;  // 1-based position in the table
    const char* text;
};

// Rows whose text is fixed, word for word, by the system's documentation.
const FixedText kFixedVideoTexts[] = {
    {1, "BI_BITFIELDS (Raw RGB)"},
    {2, "BI_JPEG (compression JPEG)"},
    {3, "BI_PNG (compression PNG)"},
    {4, "Frames completes (non compress\xE9)"},
    {5, "BI_RGB Raw Bitmap"},
    {6, "BI_RLE4 (RLE 4bpp RGB)"},
    {7, "BI_RLE8 (RLE 8bpp RGB)"},
    {9, "3ivx"},
    {44, "Microsoft Video 1"},
    {45, "Cinepak"},
    {51, "Device Independent Bitmap"},
    {54, "DivX 3 Low-Motion"},
    {55, "DivX 3 Fast-Motion"},
    {58, "DivX 4 (OpenDivX)"},
    {60, "Inconnu"},
    {67, "Inconnu"},
    {71, "DV 1125 lignes/30.00 Hz ou 1250 lignes/25.00 Hz"},
    {73, "DVC/DV Video"},
    {78, "DivX 5.0"},
    {106, "ITU H.26n"},
    {107, "ITU H.26n"},
    {113, "Huffman Lossless"},
    {116, "FFmpeg I263"},
    {117, "ITU H.263"},
    {118, "RAW I420"},
    {132, "Indeo 3.2"},
    {141, "Indeo Interactive"},
    {150, "Indeo Interactive"},
    {154, "YUV planar"},
    {171, "Motion JPEG avec tables de Huffman"},
    {172, "Motion JPEG DIB"},
    {175, "S-Mpeg 4 version 2"},
    {176, "S-Mpeg 4 version 3"},
    {177, "S-Mpeg 4 version 3"},
    {179, "MPEG-1"},
    {183, "MPEG-4"},
    {186, "Mrcodec\tFAST Multimedia"},
    {187, "Run Length Encoding"},
    {189, "Video 1"},
    {231, "Raw BGR32"},
    {234, "Run Length Encoded"},
    {246, "RealVideo 4.0"},
    {265, "Sorenson Video"},
    {266, "Sorenson Video 3 (Apple Quicktime 5)"},
    {289, "UYVY (packed 4:2:2)"},
    {315, "VP3"},
    {327, "FFmpeg MS WMV1/WMV7"},
    {328, "Windows Media Video 8"},
    {333, "XviD"},
    {334, "Inconnu"},
    {352, "YUV packed 4:2:2"},
    {354, "IYUV"},
};

// Row 89, "IBM MU-Law", shares tag 0x0101 with row 88, "BeCubed". A lookup by tag stops at row 88,
// so the text of row 89 is compared here by its position.
const FixedText kFixedAudioTexts[] = {
    {1, "Inconnu"},
    {2, "PCM"},
    {3, "ADPCM"},
    {4, "IEEE_FLOAT"},
    {46, "MPEG-Layer1/2"},
    {49, "MPEG-Layer3 (MP3)"},
    {80, "Dolby ac3"},
    {87, "Rhetorex ADPCM"},
    {88, "BeCubed"},
    {89, "IBM MU-Law"},
    {106, "MS-Audio1 (DivX)"},
    {107, "DivX Audio (WMA)"},
    {108, "WMA 9 Professionel"},
    {109, "WMA 9 Lossless"},
    {143, "AC3"},
    {144, "DTS (Dolby)"},
    {145, "Ogg Vorbis"},
    {146, "Ogg Vorbis"},
    {147, "Ogg Vorbis"},
    {148, "Ogg Vorbis"},
    {149, "Ogg Vorbis"},
    {150, "Ogg Vorbis"},
    {151, "GSM-AMR (CBR, no SID)"},
    {152, "GSM-AMR (VBR, including SID)"},
    {153, "D\xE9veloppement"},
};

// The known flag is kept apart from the text because the text cannot tell the two outcomes apart:
// DMB2 has a row named "Inconnu", while ABCD has no row, and both read "Inconnu".
struct VideoCase
{
    // Printed when a case fails, since the code itself may hold zero or control bytes that would
    // not show.
    const char* what;
    char code[5];      // four bytes as in the file, plus a terminator
    bool known;        // some row answers the code
    const char* text;  // codec text shown for the code
};

// Codes with an inner zero byte are written as brace lists. In {'R', 'G', 'B', 0, 'X'} the code
// ends at the zero, leaving "RGB", which does not match the key "RGB " with its space. For the
// case pair, mJPG is row 171 and MJPG row 172, so both spellings get the text of row 171. A hex
// escape takes in every hex digit that follows it, so the character after one such as \xE9 must
// not be one.
const VideoCase kVideoCases[] = {
    {"upper case", "XVID", true, "XviD (4CC : XVID)"},
    {"lower case shows the code as read", "xvid", true, "XviD (4CC : xvid)"},
    {"mixed case", "xViD", true, "XviD (4CC : xViD)"},
    {"first of a case pair wins", "MJPG", true, "Motion JPEG avec tables de Huffman (4CC : MJPG)"},
    {"first of a case pair, its own key", "mJPG", true, "Motion JPEG avec tables de Huffman (4CC : mJPG)"},
    {"I263 pair, upper", "I263", true, "FFmpeg I263 (4CC : I263)"},
    {"I263 pair, lower", "i263", true, "FFmpeg I263 (4CC : i263)"},
    {"row named Inconnu", "DMB2", true, "Inconnu (4CC : DMB2)"},
    {"unknown code", "ABCD", false, "Inconnu (4CC : ABCD)"},
    {"BI_RGB as four zero bytes", {0, 0, 0, 0, 0}, false, "Inconnu (4CC : )"},
    {"BI_RLE8 as a number", {1, 0, 0, 0, 0}, false, "Inconnu (4CC : \x01)"},
    {"BI_BITFIELDS as a number", {3, 0, 0, 0, 0}, false, "Inconnu (4CC : \x03)"},
    {"trailing space is part of the key", "DIB ", true, "Device Independent Bitmap (4CC : DIB )"},
    {"zero byte ends the code", {'D', 'I', 'B', 0, 0}, false, "Inconnu (4CC : DIB)"},
    {"bytes after the first zero are ignored", {'R', 'G', 'B', 0, 'X'}, false, "Inconnu (4CC : RGB)"},
    {"two trailing spaces", "Y8  ", true, "Niveaux de gris (Y8) (4CC : Y8  )"},
    {"no-break space is not a space", "DIB\xA0", false, "Inconnu (4CC : DIB\xA0)"},
    {"underscore key literally", "_RGB", true, "BI_RGB Raw Bitmap (4CC : _RGB)"},
    {"underscore key, letter case ignored", "_rl8", true, "BI_RLE8 (RLE 8bpp RGB) (4CC : _rl8)"},
    {"tab inside the description", "MRCA", true, "Mrcodec\tFAST Multimedia (4CC : MRCA)"},
    {"accent in ISO 8859-1", "_RAW", true, "Frames completes (non compress\xE9) (4CC : _RAW)"},
    {"digits and full stop compare exactly", "q1.0", true, "Q-Team QPEG 1.0 (4CC : q1.0)"},
    {"H.26n family", "h264", true, "ITU H.26n (4CC : h264)"},
    {"YV12", "YV12", true, "IYUV (4CC : YV12)"},
    {"last row", "ZPEG", true, "Metheus Video Zipper (4CC : ZPEG)"},
    {"prefix of a key", {'D', 'I', 'V', 0, 0}, false, "Inconnu (4CC : DIV)"},
};

struct AudioCase
{
    // Wider than the lookup's tag, and cast down to 16 bits by the test, so values here must stay
    // at or below 0xFFFF. Wider tags have a test of their own that calls the formatter directly.
    uint32_t tag;
    bool known;
    const char* text;
};

// 0x0000 and 0x0009 both read "Inconnu", but the first has a row of that name and the second has
// none. Tags are padded to four digits, as in 0x0001.
const AudioCase kAudioCases[] = {
    {0x0000, true, "Inconnu (0x0000)"},
    {0x0001, true, "PCM (0x0001)"},
    {0x0050, true, "MPEG-Layer1/2 (0x0050)"},
    {0x0055, true, "MPEG-Layer3 (MP3) (0x0055)"},
    {0x00A0, true, "Malden PhonyTalk (0x00A0)"},  // upper-case hex digits
    {0x0101, true, "BeCubed (0x0101)"},           // never the second 0x0101 row
    {0x2000, true, "AC3 (0x2000)"},
    {0x674F, true, "Ogg Vorbis (0x674F)"},
    {0x7A22, true, "GSM-AMR (VBR, including SID) (0x7A22)"},
    {0xFFFF, true, "D\xE9veloppement (0xFFFF)"},
    {0x0009, false, "Inconnu (0x0009)"},
    {0x1234, false, "Inconnu (0x1234)"},
};

} // namespace

TEST(CodecTable, VideoCodecTexts)
{
    for (const VideoCase& c : kVideoCases) {
        SCOPED_TRACE(c.what);
        // Checked separately from the text, or a row that vanished from the table could pass
        // unnoticed where its description was "Inconnu".
        EXPECT_EQ(c.known, FindVideoCodec(c.code) != nullptr);
        EXPECT_EQ(std::string(c.text), VideoText(c.code));
    }
}

TEST(CodecTable, VideoCodeNeedsNoTerminator)
{
    // A caller may hand the bare four-byte field of a stream header.
    const std::vector<char> field = {'x', 'v', 'i', 'd'};
    // The vector holds exactly four bytes with no zero behind them, so both the lookup and the
    // formatter have to stop after the fourth byte by themselves.
    EXPECT_EQ("XviD (4CC : xvid)", VideoText(field.data()));
}

TEST(CodecTable, VideoCodeOfNothing)
{
    // Null stands for no code at all: the lookup answers null, and the formatter accepts null for
    // both arguments, leaving the place of the code empty.
    EXPECT_EQ(nullptr, FindVideoCodec(nullptr));
    EXPECT_EQ("Inconnu (4CC : )", FormatVideoCodec(nullptr, nullptr));
}

TEST(CodecTable, AudioCodecTexts)
{
    for (const AudioCase& c : kAudioCases) {
        // The trace prints the tag in decimal, so a failure for 0x0055 is labelled 85.
        SCOPED_TRACE(c.tag);
        EXPECT_EQ(c.known, FindAudioCodec(static_cast<uint16_t>(c.tag)) != nullptr);
        EXPECT_EQ(std::string(c.text), AudioText(static_cast<uint16_t>(c.tag)));
    }
    // Tag 0 is a real row, so the lookup must return its name and not null, even though the shown
    // text would be the same.
    EXPECT_STREQ("Inconnu", FindAudioCodec(0));
}

TEST(CodecTable, AudioTagWiderThanSixteenBitsKeepsAllDigits)
{
    // Four digits are a minimum width, not a limit. Cut to 16 bits, 0x10000 would appear as
    // 0x0000, the tag of a different row.
    EXPECT_EQ("Inconnu (0xFFFFFFFF)", FormatAudioCodec(nullptr, 0xFFFFFFFFu));
    EXPECT_EQ("Inconnu (0x10000)", FormatAudioCodec(nullptr, 0x10000u));
    EXPECT_EQ("Ogg Vorbis (0x674F)", FormatAudioCodec("Ogg Vorbis", 0x674F));
}

TEST(CodecTable, KeysAndTagsInTableOrder)
{
    // The first rows, in their order; newer codecs are appended behind them.
    ASSERT_EQ(358u, std::size(kVideoKeys));
    // Fatal, because the loop below indexes the table by the listing's length and would run past a
    // shorter table. The fixed count before it also catches a lost comma in the listing, where two
    // neighbouring literals would silently join into one key.
    ASSERT_LE(std::size(kVideoKeys), std::size(VideoCodecTable));
    for (size_t i = 0; i < std::size(kVideoKeys); ++i)
        EXPECT_STREQ(kVideoKeys[i], VideoCodecTable[i].key) << "row " << i + 1;

    // Changes to this count belong together with changes to the listing above; rows appended to
    // the table alone need neither, as the next check allows a longer table.
    ASSERT_EQ(153u, std::size(kAudioTags));
    ASSERT_LE(std::size(kAudioTags), std::size(AudioCodecTable));
    for (size_t i = 0; i < std::size(kAudioTags); ++i)
        EXPECT_EQ(kAudioTags[i], AudioCodecTable[i].tag) << "row " << i + 1;
}

TEST(CodecTable, FixedTextsOfTheNamedRows)
{
    // The listing counts rows from 1 and the array from 0, so row 44, "Microsoft Video 1", is read
    // at index 43, where the key listing has CRAM.
    for (const FixedText& f : kFixedVideoTexts)
        EXPECT_STREQ(f.text, VideoCodecTable[f.row - 1].description) << "row " << f.row;
    for (const FixedText& f : kFixedAudioTexts)
        EXPECT_STREQ(f.text, AudioCodecTable[f.row - 1].name) << "row " << f.row;
}

TEST(CodecTable, EveryRowAnswersWithTheFirstRowOfItsKey)
{
    // Each key looked up finds its own row unless an earlier row has the
    // same key up to letter case (or, for audio, the same tag).
    for (size_t i = 0; i < std::size(VideoCodecTable); ++i) {
        // A row with no earlier match is expected to answer for itself.
        size_t first = i;
        for (size_t j = 0; j < i; ++j) {
            // Searches from the top and stops at the first hit, so the expected row is the
            // earliest one, wherever it stands. For MJPG at index 171 the search ends at index
            // 170, mJPG.
            if (strcasecmp(VideoCodecTable[j].key, VideoCodecTable[i].key) == 0) {
                first = j;
                break;
            }
        }
        // This compares addresses, not characters: the lookup must return the description of that
        // very row. Equal text from another row, such as the "Inconnu" of DMB2 and DVAN, would not
        // pass.
        EXPECT_EQ(VideoCodecTable[first].description, FindVideoCodec(VideoCodecTable[i].key))
            << "row " << i + 1;
    }
    for (size_t i = 0; i < std::size(AudioCodecTable); ++i) {
        size_t first = i;
        // Steps back over neighbours only, which relies on rows with the same tag standing side by
        // side: from index 88 it moves to 87, both 0x0101. The test for first > 0 keeps the index
        // from wrapping at the top of the table.
        while (first > 0 && AudioCodecTable[first - 1].tag == AudioCodecTable[i].tag)
            --first;
        EXPECT_EQ(AudioCodecTable[first].name, FindAudioCodec(AudioCodecTable[i].tag)) << "row " << i + 1;
    }
}

TEST(CodecTable, TextsFitTheirFieldsAndTheRecord)
{
    // One record serves all rows, so each text must also fully replace the one before it, whether
    // longer or shorter.
    CMediaInfo info;
    for (const VideoCodecRow& row : VideoCodecTable) {
        SCOPED_TRACE(row.key);
        // Bounded by the field's size, so an entry without a terminator gives a length to check
        // instead of a read beyond the field.
        const size_t length = strnlen(row.description, sizeof row.description);
        EXPECT_GT(length, 0u);
        EXPECT_LE(length, 49u);
        const std::string text = FormatVideoCodec(row.description, row.key);
        // Tighter than the limit on the description alone: " (4CC : XVID)" adds 13 characters, so
        // with a four-character code the description may have at most 47.
        EXPECT_LE(text.size(), 60u);
        info.SetVideoCodec(text.c_str());
        EXPECT_EQ(text, info.GetVideoCodec());  // kept whole by the record
    }
    for (const AudioCodecRow& row : AudioCodecTable) {
        SCOPED_TRACE(row.tag);
        const size_t length = strnlen(row.name, sizeof row.name);
        EXPECT_GT(length, 0u);
        EXPECT_LE(length, 49u);
        const std::string text = FormatAudioCodec(row.name, row.tag);
        // " (0x7A22)" adds 9 characters, which leaves 28 for the name. "GSM-AMR (VBR, including
        // SID)" uses all of them.
        EXPECT_LE(text.size(), 37u);
        // Strictly less, to leave room for the terminating zero in the track's array.
        EXPECT_LT(text.size(), sizeof(AudioTrack::codec));
    }
}

TEST(CodecTable, TextsAreIsoLatin1WithoutStrayBytes)
{
    // The only byte above 0x7F in the tables is 0xE9 (e acute, ISO 8859-1);
    // a UTF-8 sequence slipping into the source would show up here. The only
    // control character is the tab of the MRCA row.
    auto check = [](const char* text, bool tabAllowed) {
        // Read as unsigned char because plain char may be signed; 0xE9 would then be negative and
        // slip past the comparison with 0x80.
        for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p != 0; ++p) {
            if (*p >= 0x80) {
                // An e acute saved as UTF-8 is the two bytes 0xC3 0xA9, and both fail here.
                EXPECT_EQ(0xE9, *p) << text;
            } else if (*p < 0x20) {
                EXPECT_TRUE(tabAllowed && *p == '\t') << text;
            }
        }
    };
    for (const VideoCodecRow& row : VideoCodecTable)
        check(row.description, std::strcmp(row.key, "MRCA") == 0);
    for (const AudioCodecRow& row : AudioCodecTable)
        check(row.name, false);
}

TEST(CodecTable, InconnuOnlyWhereNoNameIsKnown)
{
    std::vector<std::string> video;
    for (const VideoCodecRow& row : VideoCodecTable) {
        // Compares the whole description, so a longer text that merely contains the word is not
        // collected.
        if (std::strcmp(row.description, "Inconnu") == 0)
            video.push_back(row.key);
    }
    // Both content and order count: the keys are gathered in table order, from rows 60, 67 and
    // 334. A new row described as "Inconnu" has to be added here as well.
    EXPECT_EQ((std::vector<std::string>{"DMB2", "DVAN", "XXAN"}), video);

    std::vector<uint16_t> audio;
    for (const AudioCodecRow& row : AudioCodecTable) {
        if (std::strcmp(row.name, "Inconnu") == 0)
            audio.push_back(row.tag);
    }
    EXPECT_EQ((std::vector<uint16_t>{0x0000}), audio);
}
