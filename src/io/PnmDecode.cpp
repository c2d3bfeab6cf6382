// PBM, PGM and PPM, plain and raw, read by the program itself: bitmaps as a black and white palette,
// grey maps as grey, pixmaps 24-bit; samples of any maximum scaled to 8 bits with rounding (16-bit
// ones as every other 16-bit format). Only the bytes the picture needs are read.
#include "io/DecodeSupport.h"
#include "io/DibCanvas.h"

#include <algorithm>
#include <memory>
#include <new>
#include <vector>

namespace {
// The source read forward through a buffer.
class CForwardReader {
public:
    explicit CForwardReader(CBmpSource& source) : m_source(source) {}
    // The next byte, or -1 at the end.
    int Get()
    {
        // Refills once the buffer is used up. m_nBase moves on by what the last fill held, so the
        // source is read strictly forward; at the end m_nHave stays 0 and further calls keep
        // returning -1.
        if (m_nAt == m_nHave) {
            m_nBase += m_nHave;
            m_nHave = ReadSome(m_source, m_nBase, m_buffer, sizeof m_buffer);
            m_nAt = 0;
            if (m_nHave == 0)
                return -1;
        }
        return m_buffer[m_nAt++];
    }
    // Looks at the next byte without consuming it. Stepping back is possible even right after a
    // refill, because Get has just advanced m_nAt to at least 1.
    int Peek()
    {
        const int c = Get();
        if (c >= 0)
            --m_nAt;
        return c;
    }
    // A decimal number after white space and comments; false when there is none or it exceeds nMax.
    bool Number(std::uint64_t nMax, std::uint64_t& nValue)
    {
        int c = Get();
        for (;;) {
            if (c == '#') {
                // Stops on the line break, which the next turn skips as white space. At the end of
                // the source c is -1, which leaves both loops and fails the digit test.
                while (c >= 0 && c != '\n' && c != '\r')
                    c = Get();
            } else if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f') {
                c = Get();
            } else {
                break;
            }
        }
        if (c < '0' || c > '9')
            return false;
        nValue = 0;
        while (c >= '0' && c <= '9') {
            nValue = nValue * 10 + unsigned(c - '0');
            // Tested after each digit, so with the limits used here, at most UINT32_MAX, the
            // 64-bit value cannot overflow however long the number is.
            if (nValue > nMax)
                return false;
            c = Get();
        }
        // The one white space byte after the number belongs to it (the raw data follows).
        if (c >= 0 && !(c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'))
            --m_nAt;
        return true;
    }
    // Copies exactly nCount bytes, refilling as needed. On false, pOut may be partly written.
    bool Bytes(std::uint8_t* pOut, std::size_t nCount)
    {
        while (nCount > 0) {
            // Peek is called for its refill; the byte it looks at stays in the buffer for the copy
            // below.
            if (m_nAt == m_nHave && Peek() < 0)
                return false;
            const std::size_t n = std::min(nCount, m_nHave - m_nAt);
            std::copy_n(m_buffer + m_nAt, n, pOut);
            m_nAt += n;
            pOut += n;
            nCount -= n;
        }
        return true;
    }

private:
    CBmpSource& m_source;
    std::uint8_t m_buffer[1 << 16];
    // Source offset of m_buffer[0]; m_nAt and m_nHave are the read position and the fill within
    // the buffer.
    std::uint64_t m_nBase = 0;
    std::size_t m_nHave = 0, m_nAt = 0;
};

// Maps 0..nMax to 0..255, rounding to nearest: 1 of 2 gives (255 + 1) / 2 = 128. nMax must not be
// 0, which the header check ensures. Values above nMax become 255, and at 65535 the product still
// fits in 32 bits.
inline std::uint8_t Scale(unsigned v, unsigned nMax)
{
    if (nMax == 255)
        return std::uint8_t(v);
    return std::uint8_t((std::min(v, nMax) * 255u + nMax / 2) / nMax);
}
} // namespace

HDIB DecodePnm(CBmpSource& source, const CReadRequest& request, CImageDescription& d, std::string& strError)
{
    try {
        // On the heap because the object contains its 64 KiB buffer.
        auto reader = std::make_unique<CForwardReader>(source);
        CForwardReader& in = *reader;
        in.Get();
        const int kind = in.Get() - '0'; // 1..6
        const bool bPlain = kind <= 3;
        // The kinds repeat in threes: kind 5 is raw with family (5 - 1) % 3 = 1, a PGM.
        const int family = (kind - 1) % 3; // 0 bitmap, 1 grey, 2 colour
        static const char* kNames[3] = {"PBM", "PGM", "PPM"};
        d.strFormat = kNames[family];
        // Bitmaps have no maximum in their header, so theirs stays 1 and the third number is read
        // only for the other families.
        std::uint64_t w = 0, h = 0, maxValue = 1;
        if (!in.Number(UINT32_MAX, w) || !in.Number(UINT32_MAX, h) || (family != 0 && !in.Number(65535, maxValue)) ||
            w == 0 || h == 0 || maxValue == 0) {
            strError = DamagedMessage(d.strFormat, "its header is damaged");
            return nullptr;
        }
        d.nWidth = int(std::min<std::uint64_t>(w, INT32_MAX));
        d.nHeight = int(std::min<std::uint64_t>(h, INT32_MAX));
        d.nBitsPerChannel = family == 0 ? 1 : maxValue > 255 ? 16 : 8;
        d.nChannels = family == 2 ? 3 : 1;
        d.strColourType = family == 0 ? "black and white" : family == 1 ? "grey" : "RGB";
        d.strCompression = bPlain ? "none (plain text)" : "none";
        // The description is complete here; null with strError untouched is the normal result of a
        // header-only request.
        if (request.bHeaderOnly)
            return nullptr;
        const int channels = family == 2 ? 3 : 1;
        // Takes w and h as read, not the clamped ints, and comes before the canvas and the row are
        // allocated.
        if (const auto refusal = CheckDecodeSize(w, h, channels == 3 ? 3 : 1, d.strFormat)) {
            strError = *refusal;
            return nullptr;
        }
        CDibCanvas canvas;
        if (!canvas.Create(d.nWidth, d.nHeight,
                           family == 0   ? ECanvasKind::Palette
                           : family == 1 ? ECanvasKind::Grey
                                         : ECanvasKind::Colour,
                           2)) {
            strError = NoMemoryMessage(d.strFormat);
            return nullptr;
        }
        if (family == 0) {
            // In a bitmap a 1 is black, so the samples can be used as indices unchanged.
            canvas.SetEntry(0, 255, 255, 255);
            canvas.SetEntry(1, 0, 0, 0);
        }
        const std::string strEnds = "the file ends before its last row";
        const unsigned nMax = unsigned(maxValue);
        const std::size_t bytesPerSample = nMax > 255 ? 2 : 1;
        const std::size_t rowSamples = std::size_t(w) * std::size_t(channels);
        // Raw bitmap rows are padded to whole bytes: 10 pixels take (10 + 7) / 8 = 2. Other rows
        // have one or two bytes per sample.
        std::vector<std::uint8_t> row(family == 0 && !bPlain ? (std::size_t(w) + 7) / 8 : rowSamples * bytesPerSample);
        for (int y = 0; y < d.nHeight; ++y) {
            std::uint8_t* out = canvas.Row(y);
            if (bPlain) {
                for (std::size_t i = 0; i < rowSamples; ++i) {
                    std::uint64_t v = 0;
                    if (family == 0) {
                        // Plain bitmaps may run their digits together.
                        int c = in.Get();
                        // Skips white space and comments before a digit. Number cannot be used
                        // here, since it would read 0110 as one value.
                        while (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '#') {
                            if (c == '#')
                                while (c >= 0 && c != '\n')
                                    c = in.Get();
                            c = in.Get();
                        }
                        if (c != '0' && c != '1') {
                            strError = DamagedMessage(d.strFormat, c < 0 ? strEnds : "a sample is not a number");
                            return nullptr;
                        }
                        // The digit is already the palette index, so the row buffer is bypassed.
                        out[i] = std::uint8_t(c - '0');
                        continue;
                    }
                    if (!in.Number(UINT32_MAX, v)) {
                        strError = DamagedMessage(d.strFormat, in.Peek() < 0 ? strEnds : "a sample is not a number");
                        return nullptr;
                    }
                    // Clamped while still 64-bit, so the narrowing cast cannot change the value.
                    row[i] = Scale(unsigned(std::min<std::uint64_t>(v, nMax)), nMax);
                }
            } else {
                if (!in.Bytes(row.data(), row.size())) {
                    strError = DamagedMessage(d.strFormat, strEnds);
                    return nullptr;
                }
                if (family == 0) {
                    // The leftmost pixel is the highest bit: x = 10 is bit 5 of byte 1.
                    for (int x = 0; x < d.nWidth; ++x)
                        out[x] = std::uint8_t((row[std::size_t(x) >> 3] >> (7 - (x & 7))) & 1);
                    continue;
                }
                // Two-byte samples come high byte first and are reduced in place. Sample i is read
                // from 2i and 2i + 1 and written to i, so going forward never overwrites one still
                // to be read.
                if (bytesPerSample == 2)
                    for (std::size_t i = 0; i < rowSamples; ++i)
                        row[i] = Scale(unsigned(row[2 * i]) << 8 | row[2 * i + 1], nMax);
                else if (nMax != 255)
                    for (std::size_t i = 0; i < rowSamples; ++i)
                        row[i] = Scale(row[i], nMax);
            }
            // Whatever the input, the row now holds 8-bit samples.
            if (family == 1)
                std::copy_n(row.data(), d.nWidth, out);
            else if (family == 2)
                PutColourRow8(out, row.data(), d.nWidth, 3);
        }
        return canvas.Release();
    } catch (const std::bad_alloc&) {
        // The format is still unnamed when allocating the reader itself fails.
        strError = NoMemoryMessage(d.strFormat.empty() ? "PNM" : d.strFormat);
        return nullptr;
    }
}
