// PNG through libpng, laid out as the program has always shown PNG files: 8-bit grey as grey, palette
// and low-depth grey as a palette, 16-bit grey rounded to 8 bits, everything else 24-bit over white.
#include "io/DecodeSupport.h"
#include "io/DibCanvas.h"
#include "io/ExifOrientation.h"
#include "platform/MemoryBudget.h"

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <new>
#include <vector>

namespace {
// The state of one read, which libpng's callbacks reach through the error and I/O pointers. The
// canvas and the vectors live here, in DecodePng's frame, because png_longjmp leaves Read without
// running destructors: a vector local to Read would leak its memory when libpng reports an error.
struct CPngReader {
    CBmpSource& source;
    std::uint64_t nOffset = 0;
    std::string strWhy;
    png_structp png = nullptr;
    png_infop info = nullptr;
    CDibCanvas canvas;
    std::vector<std::uint8_t> buffer;
    std::vector<png_bytep> rows;
    bool bNoMemory = false;

    explicit CPngReader(CBmpSource& s) : source(s) {}
    // Frees both structs. libpng accepts a null png, so a reader whose creation failed is torn
    // down the same way.
    ~CPngReader() { png_destroy_read_struct(&png, info ? &info : nullptr, nullptr); }
};

// libpng requires that this function does not return, so it ends by jumping to the setjmp in Read.
// The first message is kept and later ones do not replace it.
void OnError(png_structp png, png_const_charp pszMessage)
{
    auto* reader = static_cast<CPngReader*>(png_get_error_ptr(png));
    if (reader->strWhy.empty())
        reader->strWhy = pszMessage;
    png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp) {} // benign: the picture is still read

void OnRead(png_structp png, png_bytep pOut, png_size_t nCount)
{
    auto* reader = static_cast<CPngReader*>(png_get_io_ptr(png));
    // libpng expects exactly nCount bytes, so a short read is an error. The offset moves only
    // after a full read.
    if (ReadSome(reader->source, reader->nOffset, pOut, nCount) != nCount) {
        reader->strWhy = "the file ends early";
        png_longjmp(png, 1);
    }
    reader->nOffset += nCount;
}

// Describes the file as stored, from the chunks before the image data. It has to run before
// png_read_update_info: after that call the channel count is that of the converted rows, 3 for a
// grey picture turned into RGB.
void Describe(CPngReader& r, CImageDescription& d)
{
    png_uint_32 w = 0, h = 0;
    int depth = 0, type = 0, interlace = 0;
    png_get_IHDR(r.png, r.info, &w, &h, &depth, &type, &interlace, nullptr, nullptr);
    d.nWidth = int(std::min<png_uint_32>(w, INT32_MAX));
    d.nHeight = int(std::min<png_uint_32>(h, INT32_MAX));
    d.nBitsPerChannel = depth;
    d.nChannels = png_get_channels(r.png, r.info);
    // A tRNS chunk counts as alpha too, so a palette picture with transparent entries reports it.
    d.bAlpha = (type & PNG_COLOR_MASK_ALPHA) || png_get_valid(r.png, r.info, PNG_INFO_tRNS);
    switch (type) {
    case PNG_COLOR_TYPE_GRAY:
        d.strColourType = "grey";
        break;
    case PNG_COLOR_TYPE_GRAY_ALPHA:
        d.strColourType = "grey with alpha";
        break;
    case PNG_COLOR_TYPE_PALETTE:
        d.strColourType = "palette";
        break;
    case PNG_COLOR_TYPE_RGB:
        d.strColourType = "RGB";
        break;
    default:
        d.strColourType = "RGB with alpha";
        break;
    }
    png_colorp palette = nullptr;
    int entries = 0;
    // An RGB file may carry a suggested palette, and its entries are then reported as well.
    if (png_get_PLTE(r.png, r.info, &palette, &entries))
        d.nPaletteEntries = entries;
    d.strCompression = "deflate";
    d.bInterlaced = interlace != PNG_INTERLACE_NONE;
    d.bIcc = png_get_valid(r.png, r.info, PNG_INFO_iCCP) != 0;
    png_uint_32 rx = 0, ry = 0;
    int unit = 0;
    if (png_get_pHYs(r.png, r.info, &rx, &ry, &unit)) {
        // Pixels per metre become pixels per inch: 2835 * 0.0254 is about 72 dpi. With an unknown
        // unit the two numbers give only the pixel's proportions, so they are kept unscaled and
        // unnamed.
        const double scale = unit == PNG_RESOLUTION_METER ? 0.0254 : 1.0;
        d.dResolutionX = rx * scale;
        d.dResolutionY = ry * scale;
        d.strResolutionUnit = unit == PNG_RESOLUTION_METER ? "dpi" : "";
    }
    png_uint_32 nExif = 0;
    png_bytep exif = nullptr;
    // The bytes remain libpng's. An eXIf chunk placed after the image data is not seen, since
    // reading has stopped at the first IDAT.
    if (png_get_eXIf_1(r.png, r.info, &nExif, &exif) && exif)
        d.nExifOrientation = ExifOrientation(exif, nExif);
}

// How the picture is laid out in the DIB and how libpng hands over its rows.
struct CLayout {
    ECanvasKind eKind = ECanvasKind::Colour;
    int nEntries = 0;
    int nChannels = 3;  // of the rows libpng gives, for a colour canvas
    bool b16 = false;   // 16-bit samples
    bool bMono = false; // 1-bit grey: index 0 is white, as the inverted bit
};

// Picks the canvas and asks libpng for the matching row conversions, so it must run between
// png_read_info and png_read_update_info. The first matching case wins: depth 1 has to be tested
// before depth <= 8.
CLayout ChooseLayout(CPngReader& r)
{
    const int depth = png_get_bit_depth(r.png, r.info);
    const int type = png_get_color_type(r.png, r.info);
    const bool bTrns = png_get_valid(r.png, r.info, PNG_INFO_tRNS) != 0;
    png_colorp palette = nullptr;
    int nPalette = 0;
    const bool bPlte = png_get_PLTE(r.png, r.info, &palette, &nPalette) != 0;
    CLayout layout;
    if (type == PNG_COLOR_TYPE_GRAY && depth == 16 && !bTrns) {
        layout.eKind = ECanvasKind::Grey;
        layout.b16 = true;
        // PNG stores 16-bit samples high byte first; swapping lets PutRow read them as native
        // little-endian integers.
        png_set_swap(r.png);
    } else if (type == PNG_COLOR_TYPE_GRAY && depth == 8 && !bTrns) {
        layout.eKind = ECanvasKind::Grey;
    } else if (type == PNG_COLOR_TYPE_GRAY && depth == 1) {
        layout.eKind = ECanvasKind::Palette;
        layout.nEntries = 2;
        layout.bMono = true;
        // Unpacks to one byte per pixel, so a row can be indexed by x.
        png_set_packing(r.png);
    } else if (type == PNG_COLOR_TYPE_GRAY && depth <= 8) {
        layout.eKind = ECanvasKind::Palette;
        // Two bits give 4 entries and four bits 16. 8-bit grey arrives here only with a tRNS
        // chunk, as 256 entries, so that its transparent value can be turned white in the table.
        layout.nEntries = 1 << depth;
        png_set_packing(r.png);
    } else if (type == PNG_COLOR_TYPE_PALETTE && bPlte && nPalette <= 256) {
        layout.eKind = ECanvasKind::Palette;
        layout.nEntries = nPalette;
        png_set_packing(r.png);
    } else if (depth == 16) {
        layout.b16 = true;
        png_set_expand(r.png);
        png_set_gray_to_rgb(r.png);
        png_set_swap(r.png);
        // Must equal what libpng delivers after expansion: tRNS becomes a fourth channel, and
        // PutRow steps through the row by this count.
        layout.nChannels = (type & PNG_COLOR_MASK_ALPHA) || bTrns ? 4 : 3;
    } else {
        // Expansion turns palette indices into RGB and tRNS into alpha; grey is then widened to
        // three equal channels.
        png_set_expand(r.png);
        png_set_gray_to_rgb(r.png);
        layout.nChannels = (type & PNG_COLOR_MASK_ALPHA) || bTrns ? 4 : 3;
    }
    return layout;
}

// Transparency is resolved in the table and not per pixel, so PutRow only has to copy indices.
void FillTable(CPngReader& r, const CLayout& layout)
{
    if (layout.eKind != ECanvasKind::Palette)
        return;
    png_bytep alphas = nullptr;
    int nTrans = 0;
    png_color_16p trans = nullptr;
    const bool bTrns = png_get_tRNS(r.png, r.info, &alphas, &nTrans, &trans) != 0;
    if (png_get_color_type(r.png, r.info) == PNG_COLOR_TYPE_PALETTE) {
        png_colorp palette = nullptr;
        int n = 0;
        png_get_PLTE(r.png, r.info, &palette, &n);
        for (int i = 0; i < n; ++i) {
            // tRNS may list fewer alphas than there are colours; the remaining entries are opaque.
            const unsigned a = bTrns && alphas && i < nTrans ? alphas[i] : 255;
            r.canvas.SetEntry(i, OverWhite8(palette[i].red, a), OverWhite8(palette[i].green, a),
                              OverWhite8(palette[i].blue, a));
        }
        return;
    }
    const int n = layout.nEntries;
    for (int i = 0; i < n; ++i) {
        // Spreads the entries evenly from black to white: with n = 4 they are 0, 85, 170 and 255.
        const unsigned c = layout.bMono ? (i == 0 ? 255 : 0) : unsigned(i * 255 / (n - 1));
        r.canvas.SetEntry(i, c, c, c);
    }
    // A transparent grey shows as white.
    if (bTrns && trans) {
        const int g = trans->gray;
        // The mono table is inverted, so transparent sample 0 is entry 1 and sample 1 is entry 0.
        // A value outside the table matches no pixel and gives -1.
        const int entry = layout.bMono ? (g == 0 ? 1 : g == 1 ? 0 : -1) : (g < n ? g : -1);
        if (entry >= 0)
            r.canvas.SetEntry(entry, 255, 255, 255);
    }
}

// Turns one converted libpng row into canvas row y. The branches mirror ChooseLayout's cases, so a
// new layout needs a change in both.
void PutRow(CPngReader& r, const CLayout& layout, const std::uint8_t* pIn, int y)
{
    std::uint8_t* out = r.canvas.Row(y);
    const int w = r.canvas.Width();
    if (layout.eKind == ECanvasKind::Colour) {
        if (layout.b16)
            PutColourRow16(out, reinterpret_cast<const std::uint16_t*>(pIn), w, layout.nChannels);
        else
            PutColourRow8(out, pIn, w, layout.nChannels);
    } else if (layout.b16) {
        PutGreyRow16(out, reinterpret_cast<const std::uint16_t*>(pIn), w);
    } else if (layout.bMono) {
        for (int x = 0; x < w; ++x)
            out[x] = std::uint8_t(pIn[x] ^ 1);
    } else {
        std::copy_n(pIn, w, out);
    }
}

bool Read(CPngReader& r, const CReadRequest& request, CImageDescription& d, std::string& strError)
{
    // libpng errors land here, with the reason in strWhy. It is set before the first libpng call
    // of this function, and the jump is valid only while this frame is active.
    if (setjmp(png_jmpbuf(r.png)))
        return false;
    png_set_read_fn(r.png, &r, &OnRead);
    // libpng's own limit on a side: no side can exceed the pixel limit (the product is checked below).
    const auto side = png_uint_32(std::min<std::uint64_t>(ImagePixelLimit(), 0x7fffffff));
    png_set_user_limits(r.png, side, side);
    // Ancillary chunks (profiles, text) are held to a few MiB, so a compressed bomb in one is dropped.
    png_set_chunk_malloc_max(r.png, std::min<std::uint64_t>(MemoryBudgetBytes(), std::uint64_t(8) << 20));
    png_set_chunk_cache_max(r.png, 1000);
    // The header's size answers to the pixel limit before libpng looks at it (its own side limit,
    // set from the same limit, would only say the header is invalid).
    std::uint8_t ihdr[8];
    // Width and height follow the 8-byte signature and IHDR's 4-byte length and type, hence offset
    // 16. This read leaves nOffset at 0, so libpng still starts at the signature.
    if (ReadSome(r.source, 16, ihdr, 8) == 8) {
        const std::uint64_t w = std::uint64_t(ihdr[0]) << 24 | ihdr[1] << 16 | ihdr[2] << 8 | ihdr[3];
        const std::uint64_t h = std::uint64_t(ihdr[4]) << 24 | ihdr[5] << 16 | ihdr[6] << 8 | ihdr[7];
        // A zero or too large side is left for libpng to report as a damaged header.
        if (w > 0 && h > 0 && w <= 0x7fffffff && h <= 0x7fffffff)
            if (const auto refusal = CheckDecodeSize(w, h, 0, d.strFormat)) {
                strError = *refusal;
                return false;
            }
    }
    png_read_info(r.png, r.info);
    Describe(r, d);
    if (request.bHeaderOnly)
        return true;
    const CLayout layout = ChooseLayout(r);
    const bool bInterlaced = d.bInterlaced;
    // Must come before png_read_update_info; it returns 7 passes for an interlaced file, otherwise
    // 1.
    const int passes = png_set_interlace_handling(r.png);
    png_read_update_info(r.png, r.info);
    const std::size_t rowBytes = png_get_rowbytes(r.png, r.info);
    const std::uint64_t canvasBytes = layout.eKind == ECanvasKind::Colour ? 3 : 1;
    // Interlaced pictures are held whole beside the canvas. RGBA rows 100 pixels wide take 400 /
    // 100 + 1 = 5 more bytes a pixel, rounded up so that the estimate is not short.
    const std::uint64_t heldBytes = bInterlaced ? rowBytes / std::max(1, d.nWidth) + 1 : 0;
    if (const auto refusal =
            CheckDecodeSize(std::uint64_t(d.nWidth), std::uint64_t(d.nHeight), canvasBytes + heldBytes, d.strFormat)) {
        strError = *refusal;
        return false;
    }
    if (!r.canvas.Create(d.nWidth, d.nHeight, layout.eKind, layout.nEntries)) {
        r.bNoMemory = true;
        return false;
    }
    FillTable(r, layout);
    const int h = d.nHeight;
    if (!bInterlaced || passes <= 1) {
        r.buffer.resize(rowBytes);
        for (int y = 0; y < h; ++y) {
            png_read_row(r.png, r.buffer.data(), nullptr);
            PutRow(r, layout, r.buffer.data(), y);
        }
    } else {
        // Each pass fills in scattered pixels of the picture, so no row is final until the last
        // pass and all of them stay in memory.
        r.buffer.resize(rowBytes * std::size_t(h));
        r.rows.resize(std::size_t(h));
        for (int y = 0; y < h; ++y)
            r.rows[std::size_t(y)] = r.buffer.data() + rowBytes * std::size_t(y);
        png_read_image(r.png, r.rows.data());
        for (int y = 0; y < h; ++y)
            PutRow(r, layout, r.rows[std::size_t(y)], y);
    }
    // The file's end (and whatever follows it) is not read: the picture is complete.
    return true;
}
} // namespace

// A header-only request returns null with strError untouched, so null alone does not mean failure.
// Otherwise the caller gets the DIB that the canvas releases.
HDIB DecodePng(CBmpSource& source, const CReadRequest& request, CImageDescription& description, std::string& strError)
{
    description.strFormat = "PNG";
    try {
        CPngReader r(source);
        r.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &r, &OnError, &OnWarning);
        r.info = r.png ? png_create_info_struct(r.png) : nullptr;
        if (!r.info) {
            strError = NoMemoryMessage("PNG");
            return nullptr;
        }
        if (!Read(r, request, description, strError)) {
            // A size refusal has already written its own text, which is kept.
            if (strError.empty())
                strError = r.bNoMemory || r.strWhy == "Insufficient memory" ? NoMemoryMessage("PNG")
                                                                            : DamagedMessage("PNG", r.strWhy);
            return nullptr;
        }
        return request.bHeaderOnly ? nullptr : r.canvas.Release();
    } catch (const std::bad_alloc&) {
        strError = NoMemoryMessage("PNG");
        return nullptr;
    }
}
