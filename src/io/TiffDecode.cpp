// TIFF through libtiff, laid out as the program has always shown TIFF files: 1-bit and 8-bit grey or
// palette pages as palettes, 8-bit and 16-bit grey as grey (16-bit rounded), 16-bit RGB rounded, and
// everything else through libtiff's RGBA reader. Only the first page is read; libtiff's messages
// become the program's own.
#include "io/DecodeSupport.h"
#include "io/DibCanvas.h"
#include "platform/MemoryBudget.h"

#include <tiffio.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <new>
#include <vector>

namespace {
// The client data behind libtiff's callbacks: the read position, which libtiff leaves to the
// client, and the first error message.
struct CTiffSource {
    CBmpSource& source;
    std::uint64_t nOffset = 0;
    std::string strWhy;
};

// A short count is returned as it is and libtiff decides whether that is an error; the position
// moves by what was really read.
tmsize_t OnRead(thandle_t h, void* pOut, tmsize_t nCount)
{
    auto* s = static_cast<CTiffSource*>(h);
    if (nCount <= 0)
        return 0;
    const std::size_t n = ReadSome(s->source, s->nOffset, static_cast<std::uint8_t*>(pOut), std::size_t(nCount));
    s->nOffset += n;
    return tmsize_t(n);
}
tmsize_t OnWrite(thandle_t, void*, tmsize_t) { return 0; }
// Offsets are unsigned, so a step back arrives as a huge number and the addition wraps to the
// right place: 100 plus 2^64 - 8 is 92.
toff_t OnSeek(thandle_t h, toff_t nOffset, int nWhence)
{
    auto* s = static_cast<CTiffSource*>(h);
    if (nWhence == SEEK_SET)
        s->nOffset = nOffset;
    else if (nWhence == SEEK_CUR)
        s->nOffset += nOffset;
    else
        s->nOffset = s->source.Size() + nOffset;
    return s->nOffset;
}
// Nothing to close, as the source belongs to DecodeTiff's caller.
int OnClose(thandle_t) { return 0; }
toff_t OnSize(thandle_t h) { return static_cast<CTiffSource*>(h)->source.Size(); }
// Returning 0 declines memory mapping, so libtiff reads through OnRead.
int OnMap(thandle_t, void**, toff_t*) { return 0; }
void OnUnmap(thandle_t, void*, toff_t) {}

// Keeps the first message, cut to 511 characters. Returning 1 tells libtiff that the error is
// handled, so its global handler is not called as well.
int OnError(TIFF*, void* pUser, const char*, const char* pszFormat, va_list args)
{
    auto* s = static_cast<CTiffSource*>(pUser);
    if (s->strWhy.empty()) {
        char text[512];
        std::vsnprintf(text, sizeof text, pszFormat, args);
        s->strWhy = text;
    }
    return 1;
}
int OnWarning(TIFF*, void*, const char*, const char*, va_list) { return 1; }

// Owns the open TIFF. libtiff keeps the address of the source for its callbacks, so the source has
// to outlive this object.
class CTiffHandle {
public:
    CTiffHandle(CTiffSource& source)
    {
        TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
        if (!options)
            return;
        TIFFOpenOptionsSetErrorHandlerExtR(options, &OnError, &source);
        TIFFOpenOptionsSetWarningHandlerExtR(options, &OnWarning, &source);
        // No single allocation of libtiff's may pass the budget (strips, tiles, tables).
        TIFFOpenOptionsSetMaxSingleMemAlloc(options, tmsize_t(std::min<std::uint64_t>(MemoryBudgetBytes(), INT64_MAX)));
        // The m in the mode turns memory mapping off. On failure the result is null, and OnError
        // has normally recorded why.
        m_tiff = TIFFClientOpenExt("TIFF", "rm", &source, &OnRead, &OnWrite, &OnSeek, &OnClose, &OnSize, &OnMap,
                                   &OnUnmap, options);
        // libtiff has copied the options by now, so they can go whether or not the open succeeded.
        TIFFOpenOptionsFree(options);
    }
    ~CTiffHandle()
    {
        if (m_tiff)
            TIFFClose(m_tiff);
    }
    TIFF* Get() const { return m_tiff; }

private:
    TIFF* m_tiff = nullptr;
};

const char* CompressionName(unsigned c)
{
    // Variants of one method share a name, such as the older and the newer JPEG and deflate codes.
    switch (c) {
    case COMPRESSION_NONE:
        return "none";
    case COMPRESSION_CCITTRLE:
    case COMPRESSION_CCITTFAX3:
    case COMPRESSION_CCITTFAX4:
        return "CCITT";
    case COMPRESSION_LZW:
        return "LZW";
    case COMPRESSION_OJPEG:
    case COMPRESSION_JPEG:
        return "JPEG";
    case COMPRESSION_ADOBE_DEFLATE:
    case COMPRESSION_DEFLATE:
        return "deflate";
    case COMPRESSION_PACKBITS:
        return "PackBits";
    case COMPRESSION_LZMA:
        return "LZMA";
    case COMPRESSION_ZSTD:
        return "Zstandard";
    case COMPRESSION_WEBP:
        return "WebP";
    default:
        return "other";
    }
}

const char* PhotometricName(unsigned p)
{
    switch (p) {
    case PHOTOMETRIC_MINISWHITE:
        return "grey (white is zero)";
    case PHOTOMETRIC_MINISBLACK:
        return "grey";
    case PHOTOMETRIC_RGB:
        return "RGB";
    case PHOTOMETRIC_PALETTE:
        return "palette";
    case PHOTOMETRIC_SEPARATED:
        return "CMYK";
    case PHOTOMETRIC_YCBCR:
        return "YCbCr";
    case PHOTOMETRIC_CIELAB:
        return "CIE L*a*b*";
    default:
        return "other";
    }
}

// The initial values stand when a tag is absent, because TIFFGetField then leaves its argument
// alone. A width or height left at 0 is refused in DecodeTiff.
struct CTiffFields {
    std::uint32_t w = 0, h = 0;
    std::uint16_t bits = 1, samples = 1, photometric = PHOTOMETRIC_MINISBLACK, format = SAMPLEFORMAT_UINT;
    std::uint16_t planar = PLANARCONFIG_CONTIG, compression = COMPRESSION_NONE, orientation = ORIENTATION_TOPLEFT;
};

// Fills f, from which Decode picks its route, and d, which the caller sees. The Defaulted calls
// supply the standard's value for a missing tag.
void Describe(TIFF* tiff, CTiffFields& f, CImageDescription& d)
{
    TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &f.w);
    TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &f.h);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &f.bits);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &f.samples);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLEFORMAT, &f.format);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_PLANARCONFIG, &f.planar);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_COMPRESSION, &f.compression);
    // Photometric has no default, so it is guessed from the sample count: three or more means RGB.
    if (!TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &f.photometric))
        f.photometric = f.samples >= 3 ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK;
    d.nWidth = int(std::min<std::uint32_t>(f.w, INT32_MAX));
    d.nHeight = int(std::min<std::uint32_t>(f.h, INT32_MAX));
    d.nBitsPerChannel = f.bits;
    d.nChannels = f.samples;
    std::uint16_t nExtra = 0;
    std::uint16_t* extra = nullptr;
    // One or more extra samples count as alpha, whatever kind the file says they are.
    d.bAlpha = TIFFGetField(tiff, TIFFTAG_EXTRASAMPLES, &nExtra, &extra) && nExtra > 0;
    d.strColourType = PhotometricName(f.photometric);
    // 8 bits give 256 entries. The limit on bits keeps the shift within an int.
    if (f.photometric == PHOTOMETRIC_PALETTE && f.bits <= 16)
        d.nPaletteEntries = 1 << f.bits;
    d.strCompression = CompressionName(f.compression);
    std::uint32_t nIcc = 0;
    void* icc = nullptr;
    d.bIcc = TIFFGetField(tiff, TIFFTAG_ICCPROFILE, &nIcc, &icc) && nIcc > 0;
    float rx = 0, ry = 0;
    std::uint16_t unit = RESUNIT_INCH;
    // Resolution is reported only when both directions are present; a missing unit means inches.
    if (TIFFGetField(tiff, TIFFTAG_XRESOLUTION, &rx) && TIFFGetField(tiff, TIFFTAG_YRESOLUTION, &ry)) {
        TIFFGetFieldDefaulted(tiff, TIFFTAG_RESOLUTIONUNIT, &unit);
        d.dResolutionX = rx;
        d.dResolutionY = ry;
        d.strResolutionUnit = unit == RESUNIT_INCH ? "dpi" : unit == RESUNIT_CENTIMETER ? "dots per cm" : "";
    }
    // Only 1 to 8 are valid orientations. f.orientation keeps even an invalid value, which is why
    // ReadRgba tests the range again.
    if (TIFFGetField(tiff, TIFFTAG_ORIENTATION, &f.orientation) && f.orientation >= 1 && f.orientation <= 8)
        d.nExifOrientation = f.orientation;
}

// Qt's unpremultiplication of 8-bit channels, so pictures with associated alpha keep their values.
inline unsigned Unpremultiply(unsigned c, unsigned a)
{
    if (a == 255)
        return c;
    // Fully transparent pixels have no colour to recover, and the division below needs a non-zero
    // alpha.
    if (a == 0)
        return 0;
    // 16.16 fixed point, rounded: for c = 64 and a = 128, inv is 130560 and the result is 128. The
    // largest case, c = 255 with a = 1, still fits in 32 bits. The cap handles a channel greater
    // than its alpha.
    const unsigned inv = (255u * 256 * 256) / a;
    return std::min(255u, (c * inv + 0x8000) >> 16);
}

// Serves each route but Rgba, one scanline at a time. The branches recognise the route by bits and
// samples alone, so they rely on Decode having let through only the combinations handled here.
bool ReadRows(TIFF* tiff, const CTiffFields& f, CDibCanvas& canvas, std::vector<std::uint8_t>& row)
{
    const int w = canvas.Width();
    row.resize(std::size_t(TIFFScanlineSize64(tiff)) + 8);
    for (std::uint32_t y = 0; y < f.h; ++y) {
        // Rows are asked for from the top down, since compressed strips decode sequentially. The
        // first failure ends the read.
        if (TIFFReadScanline(tiff, row.data(), y, 0) < 0)
            return false;
        std::uint8_t* out = canvas.Row(int(y));
        if (f.bits == 1) {
            // The highest bit is the leftmost pixel: x = 10 is bit 5 of byte 1.
            for (int x = 0; x < w; ++x)
                out[x] = std::uint8_t((row[std::size_t(x) >> 3] >> (7 - (x & 7))) & 1);
        } else if (f.bits == 16 && f.samples == 1) {
            // libtiff has already brought 16-bit samples into the machine's byte order.
            PutGreyRow16(out, reinterpret_cast<const std::uint16_t*>(row.data()), w);
        } else if (f.bits == 8 && f.samples == 3) {
            PutColourRow8(out, row.data(), w, 3);
        } else if (f.bits == 16) {
            PutColourRow16(out, reinterpret_cast<const std::uint16_t*>(row.data()), w, f.samples >= 4 ? 4 : 3);
        } else {
            // 8-bit grey values or palette indices, one byte per pixel.
            std::copy_n(row.data(), w, out);
        }
    }
    return true;
}

// Lets libtiff convert the whole picture to 32-bit pixels, then packs them into 24-bit canvas
// rows. The raster and the canvas exist at the same time, which is what Decode's 4 + 3 bytes per
// pixel account for.
bool ReadRgba(TIFF* tiff, const CTiffFields& f, bool bAlpha, CDibCanvas& canvas)
{
    std::vector<std::uint32_t> rgba(std::size_t(f.w) * std::size_t(f.h));
    // Asking for the file's own orientation keeps the stored order; the caller turns it upright.
    if (!TIFFReadRGBAImageOriented(tiff, f.w, f.h, rgba.data(),
                                   f.orientation >= 1 && f.orientation <= 8 ? f.orientation : ORIENTATION_TOPLEFT, 0))
        return false;
    for (std::uint32_t y = 0; y < f.h; ++y) {
        const std::uint32_t* in = rgba.data() + std::size_t(y) * f.w;
        std::uint8_t* out = canvas.Row(int(y));
        for (std::uint32_t x = 0; x < f.w; ++x, out += 3) {
            const std::uint32_t c = in[x];
            unsigned r = TIFFGetR(c), g = TIFFGetG(c), b = TIFFGetB(c);
            // libtiff's raster has colours multiplied by alpha. They are divided back first,
            // because the blend over white takes plain colours.
            if (bAlpha) {
                const unsigned a = TIFFGetA(c);
                r = OverWhite8(Unpremultiply(r, a), a);
                g = OverWhite8(Unpremultiply(g, a), a);
                b = OverWhite8(Unpremultiply(b, a), a);
            }
            // DIB pixels are stored blue, green, red.
            out[0] = std::uint8_t(b);
            out[1] = std::uint8_t(g);
            out[2] = std::uint8_t(r);
        }
    }
    return true;
}

// Chooses a route from the fields, checks the memory it needs, creates the canvas and its table,
// then reads the pixels. False with strError still empty means that libtiff failed, and DecodeTiff
// words the reason.
bool Decode(TIFF* tiff, const CTiffFields& f, CImageDescription& d, CDibCanvas& canvas, std::string& strError)
{
    const bool bGrey = f.photometric == PHOTOMETRIC_MINISBLACK || f.photometric == PHOTOMETRIC_MINISWHITE;
    // With a single sample per pixel, separate planes and interleaved samples are the same layout.
    const bool bContig = f.planar == PLANARCONFIG_CONTIG || f.samples == 1;
    const bool bUint = f.format == SAMPLEFORMAT_UINT;
    const bool bPalette = f.photometric == PHOTOMETRIC_PALETTE;
    // Whatever matches no case below stays with libtiff's RGBA reader. 8-bit grey with white as
    // zero goes to Indexed, where a reversed table inverts it without touching the pixels.
    enum { Mono, Grey8, Grey16, Indexed, Rgb8, Rgb16, Rgba } route = Rgba;
    if (bUint && bContig && bGrey && f.bits == 1 && f.samples == 1)
        route = Mono;
    else if (bUint && bContig && f.photometric == PHOTOMETRIC_MINISBLACK && f.bits == 8 && f.samples == 1)
        route = Grey8;
    else if (bUint && bContig && f.photometric == PHOTOMETRIC_MINISBLACK && f.bits == 16 && f.samples == 1)
        route = Grey16;
    else if (bUint && bContig && (bGrey || bPalette) && f.bits == 8 && f.samples == 1)
        route = Indexed;
    else if (bUint && bContig && f.bits == 16 && f.photometric == PHOTOMETRIC_RGB && (f.samples == 3 || f.samples == 4))
        route = Rgb16;
    else if (bUint && bContig && f.bits == 8 && f.photometric == PHOTOMETRIC_RGB && f.samples == 3 &&
             f.compression != COMPRESSION_OJPEG && f.compression != COMPRESSION_JPEG)
        route = Rgb8; // the RGBA reader would give the same bytes through a copy four times the size
    // The first 4 is the RGBA raster and the 3 the canvas, so a picture of 1000 by 1000 needs 7
    // million bytes on that route. The others hold just one row beside the canvas.
    const std::uint64_t perPixel = route == Rgba ? 4 + 3 : route == Rgb16 || route == Rgb8 ? 3 : 1;
    if (const auto refusal = CheckDecodeSize(f.w, f.h, perPixel, "TIFF")) {
        strError = *refusal;
        return false;
    }
    const ECanvasKind eKind = route == Mono || route == Indexed   ? ECanvasKind::Palette
                              : route == Grey8 || route == Grey16 ? ECanvasKind::Grey
                                                                  : ECanvasKind::Colour;
    // Indexed always gets 256 entries, so each possible byte has a colour.
    const int entries = route == Mono ? 2 : route == Indexed ? 256 : 0;
    if (!canvas.Create(d.nWidth, d.nHeight, eKind, entries)) {
        strError = NoMemoryMessage("TIFF");
        return false;
    }
    if (route == Mono) {
        const bool bWhiteZero = f.photometric == PHOTOMETRIC_MINISWHITE;
        // Both kinds of bilevel page keep their bits as indices; only the order of the two colours
        // differs.
        canvas.SetEntry(0, bWhiteZero ? 255 : 0, bWhiteZero ? 255 : 0, bWhiteZero ? 255 : 0);
        canvas.SetEntry(1, bWhiteZero ? 0 : 255, bWhiteZero ? 0 : 255, bWhiteZero ? 0 : 255);
    } else if (route == Indexed && bPalette) {
        std::uint16_t *r = nullptr, *g = nullptr, *b = nullptr;
        // The three arrays belong to libtiff and are valid while the file is open.
        if (!TIFFGetField(tiff, TIFFTAG_COLORMAP, &r, &g, &b)) {
            strError = DamagedMessage("TIFF", "the palette is missing");
            return false;
        }
        // TIFF colour maps hold 16-bit values, of which the high byte is used: 0xFFFF becomes 255.
        // The loop's 256 entries match the 8 bits that Indexed requires.
        for (int i = 0; i < 256; ++i)
            canvas.SetEntry(i, r[i] >> 8, g[i] >> 8, b[i] >> 8);
    } else if (route == Indexed) {
        for (int i = 0; i < 256; ++i) {
            // When white is zero the ramp is reversed, so index 10 becomes grey 245.
            const unsigned c = f.photometric == PHOTOMETRIC_MINISWHITE ? 255u - unsigned(i) : unsigned(i);
            canvas.SetEntry(i, c, c, c);
        }
    }
    std::vector<std::uint8_t> row;
    const bool bDone = route == Rgba ? ReadRgba(tiff, f, f.samples >= 4, canvas) : ReadRows(tiff, f, canvas, row);
    return bDone;
}
} // namespace

HDIB DecodeTiff(CBmpSource& source, const CReadRequest& request, CImageDescription& d, std::string& strError)
{
    d.strFormat = "TIFF";
    try {
        // Declared before the handle, so it is destroyed after it: TIFFClose still calls back with
        // this object.
        CTiffSource tiffSource{source, 0, {}};
        CTiffHandle handle(tiffSource);
        TIFF* tiff = handle.Get();
        if (!tiff) {
            strError = DamagedMessage("TIFF", tiffSource.strWhy);
            return nullptr;
        }
        CTiffFields f;
        Describe(tiff, f, d);
        // Answered before the size check, so a file without a size is still described. The pages
        // are counted only here, because that means walking the file's chain of directories.
        if (request.bHeaderOnly) {
            d.nFrames = int(TIFFNumberOfDirectories(tiff));
            return nullptr;
        }
        if (f.w == 0 || f.h == 0) {
            strError = DamagedMessage("TIFF", "the picture has no size");
            return nullptr;
        }
        CDibCanvas canvas;
        if (!Decode(tiff, f, d, canvas, strError)) {
            // A reason already given by Decode is kept. Otherwise libtiff's message decides;
            // searching for "emory" finds the word with a capital or a small m.
            if (strError.empty())
                strError = tiffSource.strWhy.find("emory") != std::string::npos
                               ? NoMemoryMessage("TIFF")
                               : DamagedMessage("TIFF", tiffSource.strWhy);
            return nullptr;
        }
        return canvas.Release();
    } catch (const std::bad_alloc&) {
        // Reached when a row or raster vector cannot be allocated; unwinding has by then closed
        // the TIFF.
        strError = NoMemoryMessage("TIFF");
        return nullptr;
    }
}
