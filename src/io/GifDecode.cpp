// GIF through giflib: the first frame laid on its logical screen, shown as a palette of the colours
// it uses in the order they first appear (transparent pixels white). The screen's size is held to
// the pixel limit before anything is allocated.
#include "io/DecodeSupport.h"
#include "io/DibCanvas.h"
#include "platform/Colour.h"
#include "platform/MemoryBudget.h"

#include <gif_lib.h>

#include <algorithm>
#include <array>
#include <new>
#include <vector>

namespace {
// The read position that giflib's callback advances. giflib keeps a pointer to it, so it must
// outlive the CGifHandle, which is why DecodeGif declares it first.
struct CGifInput {
    CBmpSource& source;
    std::uint64_t nOffset = 0;
};

int OnRead(GifFileType* gif, GifByteType* pOut, int nCount)
{
    auto* input = static_cast<CGifInput*>(gif->UserData);
    if (nCount <= 0)
        return 0;
    const std::size_t n = ReadSome(input->source, input->nOffset, pOut, std::size_t(nCount));
    // Moves on by what was really read. A count below nCount tells giflib that the data has ended.
    input->nOffset += n;
    return int(n);
}

class CGifHandle {
public:
    // DGifOpen already reads the file header and logical screen. On failure it returns null and
    // leaves the reason in m_nError, so Get must be tested before use.
    explicit CGifHandle(CGifInput& input) { m_gif = DGifOpen(&input, &OnRead, &m_nError); }
    ~CGifHandle()
    {
        int error = 0;
        if (m_gif)
            DGifCloseFile(m_gif, &error);
    }
    GifFileType* Get() const { return m_gif; }
    int OpenError() const { return m_nError; }

private:
    GifFileType* m_gif = nullptr;
    int m_nError = 0;
};

std::string Why(GifFileType* gif, int nError = 0)
{
    // An open error is passed in nError because no GifFileType exists then to hold it; later
    // errors are read from gif->Error.
    const int code = nError ? nError : gif ? gif->Error : 0;
    if (code == D_GIF_ERR_READ_FAILED || code == D_GIF_ERR_EOF_TOO_SOON)
        return "the file ends early";
    const char* text = GifErrorString(code);
    return text ? text : "the data is damaged";
}

// The screen value of the background: no index of any table.
inline constexpr std::uint16_t kBackground = 256;
} // namespace

// Reads records in a loop, decodes the first frame into a screen of 16-bit table indices, then
// maps those to colours and builds the canvas. An error before or inside the first frame fails the
// whole decode, while one in a later frame ends the loop and keeps the picture. With bHeaderOnly
// no pixels are decoded, but the records are still walked to count frames.
HDIB DecodeGif(CBmpSource& source, const CReadRequest& request, CImageDescription& d, std::string& strError)
{
    d.strFormat = "GIF";
    try {
        CGifInput input{source, 0};
        CGifHandle handle(input);
        GifFileType* gif = handle.Get();
        if (!gif) {
            strError = DamagedMessage("GIF", Why(nullptr, handle.OpenError()));
            return nullptr;
        }
        d.nWidth = gif->SWidth;
        d.nHeight = gif->SHeight;
        d.nBitsPerChannel = 8;
        d.nChannels = 1;
        d.strColourType = "palette";
        d.strCompression = "LZW";
        if (gif->SColorMap)
            d.nPaletteEntries = gif->SColorMap->ColorCount;
        // The logical screen is what gets allocated: it answers to the limits first.
        if (!request.bHeaderOnly)
            if (const auto refusal = CheckDecodeSize(std::uint64_t(d.nWidth), std::uint64_t(d.nHeight), 2 + 1, "GIF")) {
                strError = *refusal;
                return nullptr;
            }
        int nTransparent = -1;
        bool bImage = false;
        COLORREF fill = RGB(255, 255, 255);
        std::vector<std::uint16_t> screen;
        std::vector<GifPixelType> line;
        ColorMapObject* map = gif->SColorMap;
        d.nFrames = 0;
        for (;;) {
            GifRecordType type = UNDEFINED_RECORD_TYPE;
            if (DGifGetRecordType(gif, &type) == GIF_ERROR) {
                if (bImage)
                    break; // frames after the first one do not matter to the picture
                strError = DamagedMessage("GIF", Why(gif));
                return nullptr;
            }
            if (type == TERMINATE_RECORD_TYPE)
                break;
            if (type == EXTENSION_RECORD_TYPE) {
                int code = 0;
                GifByteType* ext = nullptr;
                if (DGifGetExtension(gif, &code, &ext) == GIF_ERROR) {
                    if (bImage)
                        break;
                    strError = DamagedMessage("GIF", Why(gif));
                    return nullptr;
                }
                // The block's first byte is its length and the data follows. Blocks after the
                // first frame are ignored because they belong to later frames. When a block names
                // no transparent colour giflib reports -1, the same value nTransparent starts
                // with.
                if (code == GRAPHICS_EXT_FUNC_CODE && ext && ext[0] >= 4 && !bImage) {
                    GraphicsControlBlock gcb;
                    if (DGifExtensionToGCB(ext[0], ext + 1, &gcb) == GIF_OK)
                        nTransparent = gcb.TransparentColor;
                }
                // giflib needs the remaining sub-blocks read up to the null that ends them before
                // the next record can be asked for.
                while (ext) {
                    if (DGifGetExtensionNext(gif, &ext) == GIF_ERROR) {
                        if (bImage)
                            goto done;
                        // The jump above is a goto because a break would leave just this inner
                        // loop and go on to read another record.
                        strError = DamagedMessage("GIF", Why(gif));
                        return nullptr;
                    }
                }
                continue;
            }
            if (type != IMAGE_DESC_RECORD_TYPE)
                continue;
            if (DGifGetImageDesc(gif) == GIF_ERROR) {
                if (bImage)
                    break;
                strError = DamagedMessage("GIF", Why(gif));
                return nullptr;
            }
            // Counted once the descriptor is read, so a later frame with damaged data is still
            // included.
            ++d.nFrames;
            const GifImageDesc& desc = gif->Image;
            if (bImage || request.bHeaderOnly) {
                // Reached with bImage still false just for the first frame of a header-only
                // request, so later frames do not change the flag.
                if (!bImage && desc.Interlace)
                    d.bInterlaced = true;
                bImage = true;
                // Later frames (and, for info, every frame) are skipped without being decoded.
                int size = 0;
                GifByteType* code = nullptr;
                // Steps over the compressed blocks until giflib returns a null block, which leaves
                // it at the next record.
                if (DGifGetCode(gif, &size, &code) == GIF_ERROR)
                    break;
                while (code)
                    if (DGifGetCodeNext(gif, &code) == GIF_ERROR)
                        goto done;
                continue;
            }
            bImage = true;
            d.bInterlaced = desc.Interlace;
            if (desc.ColorMap)
                map = desc.ColorMap;
            if (desc.Width <= 0 || desc.Height <= 0) {
                strError = DamagedMessage("GIF", "a frame has no size");
                return nullptr;
            }
            // A logical screen without a size takes the extent of the first frame: Left 10 and
            // Width 50 give a width of 60. The earlier check saw zero pixels, so the limits are
            // tested again before the allocation below.
            if (d.nWidth <= 0 || d.nHeight <= 0) {
                d.nWidth = desc.Left + desc.Width;
                d.nHeight = desc.Top + desc.Height;
                if (const auto refusal = CheckDecodeSize(std::uint64_t(d.nWidth), std::uint64_t(d.nHeight), 3, "GIF")) {
                    strError = *refusal;
                    return nullptr;
                }
            }
            // Outside the first frame the screen shows the background colour, or white (transparent)
            // when the frame has a transparent colour, as the program has always shown GIF files.
            if (nTransparent < 0) {
                fill = RGB(0, 0, 0);
                if (gif->SColorMap && gif->SBackGroundColor >= 0 &&
                    gif->SBackGroundColor < gif->SColorMap->ColorCount) {
                    const GifColorType& c = gif->SColorMap->Colors[gif->SBackGroundColor];
                    fill = RGB(c.Red, c.Green, c.Blue);
                }
            }
            // Cells the frame does not paint keep kBackground, which lies outside the 0..255 range
            // of GIF indices and so cannot be confused with one.
            screen.assign(std::size_t(d.nWidth) * std::size_t(d.nHeight), kBackground);
            // The buffer has the frame's width, not the screen's, because giflib delivers whole
            // frame lines even when they reach past the screen.
            line.resize(std::size_t(desc.Width));
            // An interlaced frame stores its rows in four passes. For a height of 10 the order is
            // 0, 8, then 4, then 2, 6, then 1, 3, 5, 7, 9.
            static constexpr int kOffsets[] = {0, 4, 2, 1}, kSteps[] = {8, 8, 4, 2};
            const int passes = desc.Interlace ? 4 : 1;
            for (int pass = 0; pass < passes; ++pass)
                for (int row = desc.Interlace ? kOffsets[pass] : 0; row < desc.Height;
                     row += desc.Interlace ? kSteps[pass] : 1) {
                    if (DGifGetLine(gif, line.data(), desc.Width) == GIF_ERROR) {
                        strError = DamagedMessage("GIF", Why(gif));
                        return nullptr;
                    }
                    const int y = desc.Top + row;
                    // The test comes after DGifGetLine because a row outside the screen must still
                    // be decoded, or the rows after it would be taken from the wrong data.
                    if (y < 0 || y >= d.nHeight)
                        continue;
                    std::uint16_t* out = screen.data() + std::size_t(y) * std::size_t(d.nWidth);
                    for (int x = 0; x < desc.Width; ++x) {
                        const int sx = desc.Left + x;
                        // A transparent pixel is skipped, which leaves kBackground in place.
                        // Without a transparent colour nTransparent is -1 and matches no index.
                        if (sx < d.nWidth && int(line[std::size_t(x)]) != nTransparent)
                            out[sx] = line[std::size_t(x)];
                    }
                }
        }
    done:
        // Both normal ends of the loop and the jumps out of nested loops arrive here. Without a
        // header-only request, bImage now also means that the screen is filled.
        if (d.nFrames == 0 || !bImage) {
            strError = DamagedMessage("GIF", "it holds no picture");
            return nullptr;
        }
        d.bAlpha = nTransparent >= 0;
        if (request.bHeaderOnly)
            return nullptr;
        // Each table index (and the background, shown white) gets the palette entry of its colour,
        // entries in the order the colours first appear.
        std::array<COLORREF, 257> colourOf{};
        for (int i = 0; i < 256; ++i) {
            if (map && i < map->ColorCount) {
                const GifColorType& c = map->Colors[i];
                colourOf[std::size_t(i)] = RGB(c.Red, c.Green, c.Blue);
            } else {
                colourOf[std::size_t(i)] = RGB(0, 0, 0); // an index past the table shows black
            }
        }
        // The background takes part as a 257th value, so the loops below need no special case for
        // it.
        colourOf[kBackground] = fill;
        std::array<int, 257> entryOf;
        entryOf.fill(-1);
        std::vector<COLORREF> entries;
        for (std::uint16_t v : screen) {
            if (entryOf[v] >= 0)
                continue;
            // Searches by colour, not by index, so indices 5 and 9 with the same colour share one
            // entry. entryOf remembers the result, which limits the search to once per distinct
            // screen value.
            const auto found = std::find(entries.begin(), entries.end(), colourOf[v]);
            entryOf[v] = int(found - entries.begin());
            if (found == entries.end())
                entries.push_back(colourOf[v]);
            // More than 256 colours cannot fit an 8-bit palette. Stopping leaves entryOf
            // incomplete, but the 24-bit path taken then reads colourOf instead.
            if (entries.size() == 257)
                break;
        }
        CDibCanvas canvas;
        const bool bPalette = entries.size() <= 256;
        if (!canvas.Create(d.nWidth, d.nHeight, bPalette ? ECanvasKind::Palette : ECanvasKind::Colour,
                           bPalette ? int(entries.size()) : 0)) {
            strError = NoMemoryMessage("GIF");
            return nullptr;
        }
        if (bPalette)
            for (std::size_t i = 0; i < entries.size(); ++i)
                canvas.SetEntry(int(i), GetRValue(entries[i]), GetGValue(entries[i]), GetBValue(entries[i]));
        for (int y = 0; y < d.nHeight; ++y) {
            const std::uint16_t* in = screen.data() + std::size_t(y) * std::size_t(d.nWidth);
            std::uint8_t* out = canvas.Row(y);
            for (int x = 0; x < d.nWidth; ++x) {
                if (bPalette) {
                    // The entry number fits a byte because this branch has at most 256 entries,
                    // and entryOf is filled for each value on the screen.
                    out[x] = std::uint8_t(entryOf[in[x]]);
                } else {
                    const COLORREF c = colourOf[in[x]];
                    out[3 * x] = std::uint8_t(GetBValue(c));
                    out[3 * x + 1] = std::uint8_t(GetGValue(c));
                    out[3 * x + 2] = std::uint8_t(GetRValue(c));
                }
            }
        }
        // The caller now owns the block. On the failure paths the canvas frees whatever it holds
        // when it goes out of scope.
        return canvas.Release();
    } catch (const std::bad_alloc&) {
        strError = NoMemoryMessage("GIF");
        return nullptr;
    }
}
