// PNG at zlib level 4 (a third of the default's time for a few percent more bytes) in bands across
// threads, JPEG at quality 95 with the accurate DCT and 4:2:0 chroma, TIFF with lossless LZW, WebP
// lossless: the settings the program has always written with.
#include "io/ImageEncoders.h"

#include "io/PngBandEncoder.h"

#include <tiffio.h>
#include <turbojpeg.h>
#include <webp/encode.h>

#include <algorithm>
#include <bit>
#include <csetjmp>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>

// pOut needs room for three bytes per pixel of the row. The fourth byte of each COLORREF is
// dropped: 0x001E140A becomes 10, 20, 30.
void RasterRowToRgb(const CRaster& raster, int y, std::uint8_t* pOut)
{
    for (COLORREF c : raster.row(y)) {
        *pOut++ = std::uint8_t(GetRValue(c));
        *pOut++ = std::uint8_t(GetGValue(c));
        *pOut++ = std::uint8_t(GetBValue(c));
    }
}

namespace {
// The file in memory that libtiff works on; the callbacks below receive its address as their
// handle. bytes refers to the caller's vector, so the output grows in place, nOffset is the
// current file position, and strWhy keeps the reason for a failure.
struct CTiffMemory {
    std::vector<std::uint8_t>& bytes;
    std::uint64_t nOffset = 0;
    std::string strWhy;
};
tmsize_t OnTiffRead(thandle_t h, void* p, tmsize_t n)
{
    auto* m = static_cast<CTiffMemory*>(h);
    // A seek may have left the position past the end, where the unsigned subtraction would wrap,
    // so that counts as nothing left. With 100 bytes, position 90 and a request for 20, the count
    // is 10.
    const std::uint64_t have = m->nOffset < m->bytes.size() ? m->bytes.size() - m->nOffset : 0;
    const std::size_t count = std::size_t(std::min<std::uint64_t>(have, std::uint64_t(n)));
    std::memcpy(p, m->bytes.data() + m->nOffset, count);
    m->nOffset += count;
    return tmsize_t(count);
}
tmsize_t OnTiffWrite(thandle_t h, void* p, tmsize_t n)
{
    auto* m = static_cast<CTiffMemory*>(h);
    // The vector grows only when the write ends past its size. Four bytes at position 8 of 100
    // overwrite in place, as when libtiff goes back to patch an offset; ten bytes at 98 extend it
    // to 108.
    const std::uint64_t end = m->nOffset + std::uint64_t(n);
    try {
        if (end > m->bytes.size())
            m->bytes.resize(std::size_t(end));
    } catch (const std::bad_alloc&) {
        // The exception must not travel through libtiff's C code, so it becomes a short write,
        // which libtiff treats as an error.
        return 0;
    }
    std::memcpy(m->bytes.data() + m->nOffset, p, std::size_t(n));
    m->nOffset = end;
    return n;
}
toff_t OnTiffSeek(thandle_t h, toff_t off, int whence)
{
    auto* m = static_cast<CTiffMemory*>(h);
    // The offset is unsigned, so a step backwards arrives as a wrapped value and the addition
    // wraps it back to the right position. Seeking past the end is allowed and does not change the
    // size; only a write does.
    m->nOffset = whence == SEEK_SET ? off : whence == SEEK_CUR ? m->nOffset + off : m->bytes.size() + off;
    return m->nOffset;
}
// Nothing to close: the vector belongs to the caller and is read after TIFFClose.
int OnTiffClose(thandle_t) { return 0; }
toff_t OnTiffSize(thandle_t h) { return static_cast<CTiffMemory*>(h)->bytes.size(); }
// 0 tells libtiff that the file cannot be mapped, so it uses the read callback instead.
int OnTiffMap(thandle_t, void**, toff_t*) { return 0; }
void OnTiffUnmap(thandle_t, void*, toff_t) {}
int OnTiffError(TIFF*, void* pUser, const char*, const char* pszFormat, va_list args)
{
    auto* m = static_cast<CTiffMemory*>(pUser);
    // Only the first message is kept, since later ones tend to be consequences of it. It is cut to
    // 511 characters, and the 1 returned keeps libtiff from passing it on to its global handler.
    if (m->strWhy.empty()) {
        char text[512];
        std::vsnprintf(text, sizeof text, pszFormat, args);
        m->strWhy = text;
    }
    return 1;
}
// Warnings are dropped; the 1 returned keeps them from the global handler too.
int OnTiffWarning(TIFF*, void*, const char*, const char*, va_list) { return 1; }

std::string Why(const char* pszFormat, const std::string& strWhy)
{
    return std::string("Cannot encode the picture as ") + pszFormat + ": " + (strWhy.empty() ? "the encoder failed" : strWhy) + ".";
}
} // namespace

bool EncodePng(const CRaster& raster, int nRows, std::vector<std::uint8_t>& bytes, std::string& strError)
{
    // The raster's memory is read in place: red, green, blue and an unused byte per pixel.
    static_assert(std::endian::native == std::endian::little, "COLORREF's bytes are red, green, blue in memory");
    CPngPicture picture;
    // One pointer and one stride describe the whole picture, which relies on the raster's rows
    // lying one after another without padding.
    picture.pFirstRow = reinterpret_cast<const std::uint8_t*>(raster.row(0).data());
    picture.nStride = std::ptrdiff_t(raster.Width()) * std::ptrdiff_t(sizeof(COLORREF));
    picture.nWidth = raster.Width();
    picture.nHeight = nRows;
    // Three channels are written out of four bytes stored per pixel, so the encoder must step by
    // nPixelBytes and not by nChannels.
    picture.nChannels = 3;
    picture.nPixelBytes = int(sizeof(COLORREF));
    // 100 dpi, the resolution the program's PNG files have always carried.
    picture.nPixelsPerMetre = 3937;
    std::string strWhy;
    if (EncodePngBands(picture, bytes, strWhy))
        return true;
    strError = Why("png", strWhy);
    return false;
}

bool EncodeJpeg(const CRaster& raster, int nRows, std::vector<std::uint8_t>& bytes, std::string& strError)
{
    return EncodeJpeg(raster, nRows, bytes, strError, 0);
}

bool EncodeJpeg(const CRaster& raster, int nRows, std::vector<std::uint8_t>& bytes, std::string& strError,
                int nQuality)
{
    const int w = raster.Width();
    // TurboJPEG gets the picture as one block of tightly packed rows. The size is computed in
    // size_t because large pictures exceed an int, and the block is filled before the compressor
    // exists, so a bad_alloc here leaves no handle behind.
    std::vector<std::uint8_t> rgb(std::size_t(w) * 3 * std::size_t(nRows));
    for (int y = 0; y < nRows; ++y)
        RasterRowToRgb(raster, y, rgb.data() + std::size_t(y) * std::size_t(w) * 3);
    tjhandle tj = tjInitCompress();
    if (!tj) {
        strError = "Not enough memory to save the picture.";
        return false;
    }
    // A null pointer makes TurboJPEG allocate the output buffer itself, which is why it has to be
    // released with tjFree.
    unsigned char* out = nullptr;
    unsigned long size = 0;
    const bool bDone = tjCompress2(tj, rgb.data(), w, w * 3, nRows, TJPF_RGB, &out, &size, TJSAMP_420,
                                   nQuality > 0 ? nQuality : 95,
                                   TJFLAG_ACCURATEDCT) == 0;
    // The error text belongs to the handle, so it is fetched before tjDestroy.
    if (!bDone)
        strError = Why("jpg", tjGetErrorStr2(tj));
    else {
        bytes.assign(out, out + size);
        // The JFIF header says 100 dpi, as the program's JPEG files always have.
        if (bytes.size() > 20 && bytes[2] == 0xFF && bytes[3] == 0xE0 && std::memcmp(&bytes[6], "JFIF", 5) == 0) {
            // Byte 13 is the density unit, 1 for dots per inch; the horizontal and vertical
            // densities follow as two bytes each, high byte first, so 0 and 100 mean 100.
            bytes[13] = 1;
            bytes[14] = 0, bytes[15] = 100, bytes[16] = 0, bytes[17] = 100;
        }
    }
    // Reached after success and failure alike; out may still be null here, which tjFree accepts.
    tjFree(out);
    tjDestroy(tj);
    return bDone;
}

bool EncodeTiff(const CRaster& raster, int nRows, std::vector<std::uint8_t>& bytes, std::string& strError)
{
    // libtiff keeps the address of this object until TIFFClose, so it has to outlive the TIFF
    // handle.
    CTiffMemory memory{bytes, 0, {}};
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    if (!options) {
        strError = "Not enough memory to save the picture.";
        return false;
    }
    // The handlers are set for this one handle and not globally, so encodings running at the same
    // time do not mix their messages.
    TIFFOpenOptionsSetErrorHandlerExtR(options, &OnTiffError, &memory);
    TIFFOpenOptionsSetWarningHandlerExtR(options, &OnTiffWarning, &memory);
    TIFF* tiff = TIFFClientOpenExt("TIFF", "w", &memory, &OnTiffRead, &OnTiffWrite, &OnTiffSeek, &OnTiffClose,
                                   &OnTiffSize, &OnTiffMap, &OnTiffUnmap, options);
    // libtiff takes what it needs from the options while opening, so they can go at once, whether
    // or not the opening succeeded.
    TIFFOpenOptionsFree(options);
    if (!tiff) {
        strError = Why("tif", memory.strWhy);
        return false;
    }
    const int w = raster.Width();
    // The tags have to be set before the first scanline is written, and the scanline size computed
    // below depends on the width, the sample layout and the planar configuration.
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, std::uint32_t(w));
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, std::uint32_t(nRows));
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
    TIFFSetField(tiff, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
    TIFFSetField(tiff, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    TIFFSetField(tiff, TIFFTAG_XRESOLUTION, 100.0f);
    TIFFSetField(tiff, TIFFTAG_YRESOLUTION, 100.0f);
    // Strips of about 4 MiB, as the program's TIFF files always had.
    const std::int64_t scan = std::max<std::int64_t>(1, TIFFScanlineSize64(tiff));
    // A picture 1000 pixels wide has rows of 3000 bytes, which gives 4194304 / 3000 = 1398 rows a
    // strip. A row longer than 4 MiB would give 0, so the clamp raises it to 1.
    const std::int64_t rows = std::clamp<std::int64_t>((std::int64_t(4) << 20) / scan, 1, UINT32_MAX);
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tiff, std::uint32_t(rows)));
    bool bDone = true;
    try {
        std::vector<std::uint8_t> row(std::size_t(w) * 3);
        // Rows go in from top to bottom, because libtiff cannot write compressed strips in random
        // order; the first failure ends the loop.
        for (int y = 0; y < nRows && bDone; ++y) {
            RasterRowToRgb(raster, y, row.data());
            bDone = TIFFWriteScanline(tiff, row.data(), std::uint32_t(y), 0) >= 0;
        }
    } catch (const std::bad_alloc&) {
        // Caught here and not left to the caller, so that TIFFClose below still runs.
        bDone = false;
        memory.strWhy = "not enough memory";
    }
    // This flushes the last strip and writes the tags, without which the file has no picture. The
    // call stands left of && so that it also runs after a failed row, while the result stays
    // false.
    bDone = TIFFWriteDirectory(tiff) && bDone;
    TIFFClose(tiff);
    if (!bDone)
        strError = Why("tif", memory.strWhy);
    return bDone;
}

bool EncodeWebp(const CRaster& raster, int nRows, std::vector<std::uint8_t>& bytes, std::string& strError)
{
    return EncodeWebp(raster, nRows, bytes, strError, 0);
}

bool EncodeWebp(const CRaster& raster, int nRows, std::vector<std::uint8_t>& bytes, std::string& strError,
                int nQuality)
{
    WebPConfig config;
    WebPPicture picture;
    // Both calls fill in defaults, so they must come before any field is set; they fail when the
    // library's version does not match the header's.
    if (!WebPConfigInit(&config) || !WebPPictureInit(&picture)) {
        strError = Why("webp", "the encoder is not usable");
        return false;
    }
    // nQuality picks the mode as well as the value: 80 encodes lossy at quality 80, and 0 encodes
    // lossless, where libwebp reads config.quality as effort and not as picture quality.
    config.lossless = nQuality > 0 ? 0 : 1;
    // Lossless effort 70 at method 4: the files the program has always written, byte for byte.
    config.quality = nQuality > 0 ? float(nQuality) : 70;
    // Keeps the imported pixels as ARGB; otherwise the import would convert them to YUV, which
    // loses colour detail and defeats the lossless mode.
    picture.use_argb = 1;
    picture.width = raster.Width();
    picture.height = nRows;
    const int w = raster.Width();
    // Opaque RGBA, as the program has always handed its pictures to the encoder.
    std::vector<std::uint8_t> rgba(std::size_t(w) * 4 * std::size_t(nRows));
    for (int y = 0; y < nRows; ++y) {
        std::uint8_t* out = rgba.data() + std::size_t(y) * std::size_t(w) * 4;
        for (COLORREF c : raster.row(y)) {
            *out++ = std::uint8_t(GetRValue(c));
            *out++ = std::uint8_t(GetGValue(c));
            *out++ = std::uint8_t(GetBValue(c));
            *out++ = 255;
        }
    }
    WebPMemoryWriter writer;
    WebPMemoryWriterInit(&writer);
    // The encoder hands out its data in pieces, and WebPMemoryWrite appends them to the writer it
    // finds through custom_ptr. The caller's vector is filled only once all have arrived.
    picture.writer = &WebPMemoryWrite;
    picture.custom_ptr = &writer;
    // The import copies the pixels into memory owned by picture; if that fails, the encoder is not
    // run.
    bool bDone = WebPPictureImportRGBA(&picture, rgba.data(), w * 4) && WebPEncode(&config, &picture);
    if (bDone)
        bytes.assign(writer.mem, writer.mem + writer.size);
    else
        strError = picture.error_code == VP8_ENC_ERROR_OUT_OF_MEMORY ? "Not enough memory to save the picture."
                                                                     : Why("webp", "the encoder failed");
    // Comes after error_code has been read. The picture does not own the writer's buffer, so each
    // is released by its own call, on success and on failure.
    WebPPictureFree(&picture);
    WebPMemoryWriterClear(&writer);
    return bDone;
}
