// JPEG through TurboJPEG with the library's default (accurate) IDCT and smooth upsampling, as the
// program has always decoded JPEG: grey pictures as grey, the rest 24-bit, CMYK as Adobe writes it.
// The file is walked marker by marker first, so only its bytes up to the end of the picture are read,
// and the headers alone answer `info`.
#include "dib/Myfile.h"
#include "io/DecodeSupport.h"
#include "io/DibCanvas.h"
#include "io/ExifOrientation.h"
#include "platform/MemoryBudget.h"

#include <turbojpeg.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

namespace {
// Progressive files with more scans than this are refused (a few hundred at most in real files).
inline constexpr int kMaxScans = 500;

// The source's bytes, read from the start as far as the walk needs them.
class CGrowingBytes {
public:
    explicit CGrowingBytes(CBmpSource& source) : m_source(source) {}
    // At least nEnd bytes are held; false at the end of the source or past the size allowed.
    bool Ensure(std::size_t nEnd)
    {
        while (m_bytes.size() < nEnd) {
            const std::size_t have = m_bytes.size();
            // Asks for at least as much as is held, so the buffer doubles and a long walk does not
            // copy it over and over: 64 KB first, then 128 KB in all, then 256 KB, or more if nEnd
            // lies further on.
            const std::size_t want = std::max<std::size_t>(std::max<std::size_t>(have, 1 << 16), nEnd - have);
            const std::uint64_t limit = MaxBmpFileBytes();
            const std::size_t chunk = std::size_t(std::min<std::uint64_t>(want, limit > have ? limit - have : 0));
            if (chunk == 0 || !FitsMemoryBudget(have + chunk, 2)) {
                m_bTooLong = true;
                return false;
            }
            m_bytes.resize(have + chunk);
            const std::size_t n = ReadSome(m_source, have, m_bytes.data() + have, chunk);
            // A read may bring less than asked. Cutting the buffer back keeps Size() the count of
            // real bytes, and the loop goes on until nEnd is reached or a read brings nothing.
            m_bytes.resize(have + n);
            if (n == 0)
                return false;
        }
        return true;
    }
    // Ensure may move the buffer, so a pointer taken from here must be fetched again after each
    // call to it.
    const std::uint8_t* Data() const { return m_bytes.data(); }
    std::size_t Size() const { return m_bytes.size(); }
    bool TooLong() const { return m_bTooLong; }

private:
    CBmpSource& m_source;
    std::vector<std::uint8_t> m_bytes;
    bool m_bTooLong = false;
};

// What Walk finds out besides the description. DecodeJpeg uses nEnd to keep bytes after the
// picture from the decoder, and nComponents to choose the pixel layout.
struct CJpegWalk {
    bool bFrame = false;
    int nComponents = 0;
    std::size_t nEnd = 0; // just past EOI (or the last byte held when the file ends early)
    bool bEndsEarly = false;
    int nScans = 0;
};

// The codes C0 to CF are frame headers except for three: C4 holds Huffman tables, C8 is reserved
// and CC sets up arithmetic coding.
bool IsFrameMarker(int m) { return m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC; }

const char* CompressionName(int m)
{
    switch (m) {
    case 0xC0:
        return "baseline DCT";
    case 0xC1:
        return "extended DCT";
    case 0xC2:
        return "progressive DCT";
    case 0xC3:
        return "lossless";
    case 0xC9:
        return "extended DCT, arithmetic coding";
    case 0xCA:
        return "progressive DCT, arithmetic coding";
    default:
        return "DCT";
    }
}

// Walks the markers: the description from the headers; with bToEnd, on to the end of the picture.
// False with strWhy when the structure is broken.
bool Walk(CGrowingBytes& bytes, bool bToEnd, CImageDescription& d, CJpegWalk& walk, std::string& strWhy)
{
    // Skips the two bytes of the start-of-image marker, which DecodeJpeg has already made sure are
    // held.
    std::size_t pos = 2;
    for (;;) {
        if (!bytes.Ensure(pos + 2)) {
            // A source that ends between segments still counts as walked once a frame header was
            // seen: that is enough for a header-only request, and DecodeJpeg turns a full decode
            // away by the flag.
            walk.bEndsEarly = true;
            walk.nEnd = bytes.Size();
            if (!walk.bFrame)
                strWhy = "the file ends before its picture";
            return walk.bFrame;
        }
        const std::uint8_t* p = bytes.Data();
        if (p[pos] != 0xFF) {
            strWhy = "a marker is missing";
            return false;
        }
        const int m = p[pos + 1];
        // Any number of FF bytes may stand before a marker's code as filling, so move on by one
        // byte and look again.
        if (m == 0xFF) {
            ++pos;
            continue;
        }
        if (m == 0xD9) {
            walk.nEnd = pos + 2;
            return true;
        }
        // These markers (TEM and the restarts) stand alone. Reading a length after them would take
        // the next marker for one.
        if (m == 0x01 || (m >= 0xD0 && m <= 0xD7)) {
            pos += 2;
            continue;
        }
        if (!bytes.Ensure(pos + 4)) {
            walk.bEndsEarly = true;
            walk.nEnd = bytes.Size();
            strWhy = "the file ends early";
            return walk.bFrame;
        }
        // The length is big-endian and counts its own two bytes but not the marker. With 00 10 it
        // is 16: the segment ends at pos + 18 and holds 14 bytes of content. A value below 2 would
        // make n wrap around.
        const std::size_t length = std::size_t(bytes.Data()[pos + 2]) << 8 | bytes.Data()[pos + 3];
        if (length < 2) {
            strWhy = "a segment's length is wrong";
            return false;
        }
        const std::size_t body = pos + 4, end = pos + 2 + length;
        if (!bytes.Ensure(end)) {
            walk.bEndsEarly = true;
            walk.nEnd = bytes.Size();
            strWhy = "the file ends early";
            return walk.bFrame && bToEnd;
        }
        p = bytes.Data();
        const std::size_t n = length - 2;
        // The frame header gives bits per channel, height, width and component count, in that
        // order: 08 02 D0 05 00 03 is 8 bits, 720 high, 1280 wide, 3 components. The test of n
        // keeps these six reads inside the segment.
        if (IsFrameMarker(m) && n >= 6) {
            walk.bFrame = true;
            d.nBitsPerChannel = p[body];
            d.nHeight = int(p[body + 1]) << 8 | p[body + 2];
            d.nWidth = int(p[body + 3]) << 8 | p[body + 4];
            d.nChannels = walk.nComponents = p[body + 5];
            d.strCompression = CompressionName(m);
            d.bInterlaced = m == 0xC2 || m == 0xC6 || m == 0xCA;
            d.strColourType = walk.nComponents == 1 ? "grey" : walk.nComponents == 4 ? "CMYK" : "YCbCr";
        } else if (m == 0xE0 && n >= 12 && std::memcmp(p + body, "JFIF\0", 5) == 0) {
            const int unit = p[body + 7];
            const double x = double(int(p[body + 8]) << 8 | p[body + 9]),
                         y = double(int(p[body + 10]) << 8 | p[body + 11]);
            // Unit 0 means that the two numbers give only the shape of a pixel, so no resolution
            // is recorded.
            if (unit == 1 || unit == 2) {
                d.dResolutionX = x;
                d.dResolutionY = y;
                d.strResolutionUnit = unit == 1 ? "dpi" : "dots per cm";
            }
        } else if (m == 0xE1 && n >= 6 && std::memcmp(p + body, "Exif\0\0", 6) == 0) {
            // A later Exif segment is looked at only as long as no orientation has been found.
            if (d.nExifOrientation == 0)
                d.nExifOrientation = ExifOrientation(p + body + 6, n - 6);
        } else if (m == 0xE2 && n >= 12 && std::memcmp(p + body, "ICC_PROFILE\0", 12) == 0) {
            d.bIcc = true;
        } else if (m == 0xDA) {
            // The headers suffice for a description, so the walk ends before the scan's data is
            // read. The comma expression sets the reason and yields false.
            if (!bToEnd)
                return walk.bFrame || (strWhy = "a scan comes before the frame header", false);
            // Each scan can cost the decoder a pass over the whole picture, so a small file with
            // very many scans could keep it busy for a long time. Counting them here refuses such
            // a file before decoding.
            if (++walk.nScans > kMaxScans) {
                strWhy = "it has more than " + std::to_string(kMaxScans) + " scans";
                return false;
            }
            // The entropy-coded data runs to the next marker other than a restart.
            std::size_t q = end;
            for (;;) {
                if (!bytes.Ensure(q + 2)) {
                    walk.bEndsEarly = true;
                    walk.nEnd = bytes.Size();
                    strWhy = "the file ends early";
                    return walk.bFrame;
                }
                p = bytes.Data();
                // The search leaves out the last byte held so that p[q + 1] can always be read.
                // Without a hit, q moves to that last byte, which may itself be an FF, and Ensure
                // fetches what follows.
                const void* ff = std::memchr(p + q, 0xFF, bytes.Size() - q - 1);
                if (!ff) {
                    q = bytes.Size() - 1;
                    continue;
                }
                q = std::size_t(static_cast<const std::uint8_t*>(ff) - p);
                const int next = p[q + 1];
                // FF 00 is a data byte of FF, and restarts belong to the scan. After FF FF only
                // one byte is skipped, because the second FF may begin the real marker.
                if (next == 0 || next == 0xFF || (next >= 0xD0 && next <= 0xD7)) {
                    q += next == 0xFF ? 1 : 2;
                    continue;
                }
                break;
            }
            // Resumes at the FF itself, so the outer loop handles the marker, be it a table,
            // another scan or the end of the picture.
            pos = q;
            continue;
        }
        pos = end;
    }
}

// Expects strWhy to be empty on entry. If it is still empty after a false result, the canvas could
// not be created, and DecodeJpeg reports that as lack of memory.
bool DecodeInto(tjhandle tj, const CGrowingBytes& bytes, std::size_t nEnd, const CJpegWalk& walk,
                const CImageDescription& d, CDibCanvas& canvas, std::string& strWhy)
{
    const int w = d.nWidth, h = d.nHeight;
    // Warnings (a few corrupt bytes) leave a picture, as they always did; errors refuse the file.
    const int flags = TJFLAG_ACCURATEDCT | TJFLAG_LIMITSCANS;
    const unsigned long size = static_cast<unsigned long>(nEnd);
    if (walk.nComponents == 1) {
        if (!canvas.Create(w, h, ECanvasKind::Grey))
            return false;
        // A DIB keeps its bottom row first and pads its rows to four bytes, hence the flag and the
        // explicit stride.
        if (tjDecompress2(tj, bytes.Data(), size, canvas.Bits(), w, int(canvas.Stride()), h, TJPF_GRAY,
                          flags | TJFLAG_BOTTOMUP) != 0 &&
            tjGetErrorCode(tj) == TJERR_FATAL) {
            strWhy = tjGetErrorStr2(tj);
            return false;
        }
        return true;
    }
    if (!canvas.Create(w, h, ECanvasKind::Colour))
        return false;
    if (walk.nComponents != 4) {
        if (tjDecompress2(tj, bytes.Data(), size, canvas.Bits(), w, int(canvas.Stride()), h, TJPF_BGR,
                          flags | TJFLAG_BOTTOMUP) != 0 &&
            tjGetErrorCode(tj) == TJERR_FATAL) {
            strWhy = tjGetErrorStr2(tj);
            return false;
        }
        return true;
    }
    // CMYK as Adobe stores it (inverted): each channel times K.
    std::vector<std::uint8_t> cmyk(std::size_t(w) * 4 * std::size_t(h));
    // Decoded top row first, without the bottom-up flag, into an unpadded buffer; the loop below
    // then places each row through canvas.Row.
    if (tjDecompress2(tj, bytes.Data(), size, cmyk.data(), w, w * 4, h, TJPF_CMYK, flags) != 0 &&
        tjGetErrorCode(tj) == TJERR_FATAL) {
        strWhy = tjGetErrorStr2(tj);
        return false;
    }
    for (int y = 0; y < h; ++y) {
        const std::uint8_t* in = cmyk.data() + std::size_t(y) * std::size_t(w) * 4;
        std::uint8_t* out = canvas.Row(y);
        for (int x = 0; x < w; ++x, in += 4, out += 3) {
            // The input order is C, M, Y, K and the output blue, green, red, so cyan sets red. As
            // the values are inverted, 255 means no ink: in[0] = 200 with k = 128 gives 25600 /
            // 255 = 100.
            const unsigned k = in[3];
            out[0] = std::uint8_t(in[2] * k / 255);
            out[1] = std::uint8_t(in[1] * k / 255);
            out[2] = std::uint8_t(in[0] * k / 255);
        }
    }
    return true;
}
} // namespace

// A null result is not always a failure: a header-only request returns nullptr with d filled in
// and strError untouched. A full decode walks the whole file and checks the size before any pixel
// memory is allocated.
HDIB DecodeJpeg(CBmpSource& source, const CReadRequest& request, CImageDescription& d, std::string& strError)
{
    d.strFormat = "JPEG";
    try {
        CGrowingBytes bytes(source);
        CJpegWalk walk;
        std::string strWhy;
        if (!bytes.Ensure(2) || !Walk(bytes, !request.bHeaderOnly, d, walk, strWhy)) {
            strError = bytes.TooLong() ? "The file is too large to be an image this program opens."
                                       : DamagedMessage("JPEG", strWhy);
            return nullptr;
        }
        if (d.nWidth <= 0 || d.nHeight <= 0) {
            strError = DamagedMessage("JPEG", "the picture has no size");
            return nullptr;
        }
        if (request.bHeaderOnly)
            return nullptr;
        if (walk.bEndsEarly) {
            strError = DamagedMessage("JPEG", bytes.TooLong() ? "it is too long" : "the file ends early");
            return nullptr;
        }
        // Bytes needed for a pixel: CMYK counts the canvas's 3 and the 4 of the buffer in
        // DecodeInto, as both exist at the same time.
        const std::uint64_t perPixel = walk.nComponents == 1 ? 1 : walk.nComponents == 4 ? 3 + 4 : 3;
        if (const auto refusal =
                CheckDecodeSize(std::uint64_t(d.nWidth), std::uint64_t(d.nHeight), perPixel + 2, "JPEG")) {
            strError = *refusal;
            return nullptr;
        }
        tjhandle tj = tjInitDecompress();
        if (!tj) {
            strError = NoMemoryMessage("JPEG");
            return nullptr;
        }
        CDibCanvas canvas;
        const bool bDone = DecodeInto(tj, bytes, walk.nEnd, walk, d, canvas, strWhy);
        tjDestroy(tj);
        if (!bDone) {
            strError = strWhy.empty() ? NoMemoryMessage("JPEG") : DamagedMessage("JPEG", strWhy);
            return nullptr;
        }
        return canvas.Release();
    } catch (const std::bad_alloc&) {
        strError = NoMemoryMessage("JPEG");
        return nullptr;
    }
}
