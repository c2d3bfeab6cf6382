// WebP through libwebp: the first frame, 24-bit, transparent pixels over white. Only the bytes its
// RIFF header counts are read.
#include "io/DecodeSupport.h"
#include "io/DibCanvas.h"
#include "io/ExifOrientation.h"
#include "platform/MemoryBudget.h"

#include <webp/decode.h>
#include <webp/demux.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

namespace {
// Loads the file into memory, lets a demuxer find the metadata and the picture's bitstream, and
// decodes that into a bitmap. The description is filled in along the way, so it can be partly set
// when a later step fails. The demuxer and the fragment both point into the loaded bytes, which
// therefore have to outlive them; the wrapper here deletes the demuxer on every return path.
class CDemux {
public:
    explicit CDemux(const WebPData& data) : m_demux(WebPDemux(&data)) {}
    ~CDemux() { WebPDemuxDelete(m_demux); }
    WebPDemuxer* Get() const { return m_demux; }

private:
    WebPDemuxer* m_demux;
};
} // namespace

// Null means either a failure, with strError set, or a header-only request that went well, with
// strError left as it came.
HDIB DecodeWebp(CBmpSource& source, const CReadRequest& request, CImageDescription& d, std::string& strError)
{
    d.strFormat = "WebP";
    try {
        std::uint8_t header[12];
        if (ReadSome(source, 0, header, 12) != 12) {
            strError = DamagedMessage("WebP", "the file ends early");
            return nullptr;
        }
        // The RIFF size is little-endian and leaves out its own 8-byte preamble: bytes 24 10 00 00
        // (hex) give 4132, so 4140 are read. In 64 bits the sum cannot wrap, even for a size of
        // 0xFFFFFFFF.
        const std::uint64_t riff = std::uint64_t(header[4]) | std::uint64_t(header[5]) << 8 |
                                   std::uint64_t(header[6]) << 16 | std::uint64_t(header[7]) << 24;
        const std::uint64_t total = riff + 8;
        if (total > source.Size()) {
            strError = DamagedMessage("WebP", "the file ends early");
            return nullptr;
        }
        // The size is the file's own claim, so it is checked before the buffer is allocated.
        if (!FitsMemoryBudget(total, 1)) {
            strError = NoMemoryMessage("WebP");
            return nullptr;
        }
        std::vector<std::uint8_t> bytes(static_cast<std::size_t>(total));
        if (ReadSome(source, 0, bytes.data(), bytes.size()) != bytes.size()) {
            strError = DamagedMessage("WebP", "the file could not be read");
            return nullptr;
        }
        const WebPData data{bytes.data(), bytes.size()};
        CDemux demux(data);
        if (!demux.Get()) {
            strError = DamagedMessage("WebP", "its structure is damaged");
            return nullptr;
        }
        const std::uint32_t flags = WebPDemuxGetI(demux.Get(), WEBP_FF_FORMAT_FLAGS);
        d.nFrames = int(WebPDemuxGetI(demux.Get(), WEBP_FF_FRAME_COUNT));
        d.bIcc = (flags & ICCP_FLAG) != 0;
        WebPChunkIterator chunk;
        if (WebPDemuxGetChunk(demux.Get(), "EXIF", 1, &chunk)) {
            const std::uint8_t* exif = chunk.chunk.bytes;
            std::size_t n = chunk.chunk.size;
            // The payload may start with the JPEG-style Exif marker; it is skipped so that the
            // parser gets the same start either way. The length test comes first to keep memcmp
            // inside the chunk.
            if (n >= 6 && std::memcmp(exif, "Exif\0\0", 6) == 0) {
                exif += 6;
                n -= 6;
            }
            d.nExifOrientation = ExifOrientation(exif, n);
            WebPDemuxReleaseChunkIterator(&chunk);
        }
        WebPIterator frame;
        if (!WebPDemuxGetFrame(demux.Get(), 1, &frame)) {
            strError = DamagedMessage("WebP", "it holds no picture");
            return nullptr;
        }
        WebPBitstreamFeatures features;
        const bool bFeatures = WebPGetFeatures(frame.fragment.bytes, frame.fragment.size, &features) == VP8_STATUS_OK;
        // Copies only the pointer and size, which stay usable after the iterator is released
        // because they refer to the loaded bytes.
        const WebPData fragment = frame.fragment;
        WebPDemuxReleaseIterator(&frame);
        if (!bFeatures) {
            strError = DamagedMessage("WebP", "its header is damaged");
            return nullptr;
        }
        // Taken from the bitstream that is decoded below, so the buffers match what the decoder
        // writes.
        d.nWidth = features.width;
        d.nHeight = features.height;
        d.nBitsPerChannel = 8;
        d.bAlpha = features.has_alpha != 0;
        d.nChannels = d.bAlpha ? 4 : 3;
        d.strColourType = d.bAlpha ? "RGB with alpha" : "RGB";
        d.strCompression = features.format == 2 ? "lossless" : features.format == 1 ? "lossy" : "mixed";
        if (request.bHeaderOnly)
            return nullptr;
        // With alpha, a 4-byte RGBA buffer and the 3-byte canvas exist together: 1000 x 1000
        // pixels need 7,000,000 bytes, against 3,000,000 without.
        const std::uint64_t perPixel = d.bAlpha ? 4 + 3 : 3;
        if (const auto refusal = CheckDecodeSize(std::uint64_t(d.nWidth), std::uint64_t(d.nHeight), perPixel, "WebP")) {
            strError = *refusal;
            return nullptr;
        }
        CDibCanvas canvas;
        if (!canvas.Create(d.nWidth, d.nHeight, ECanvasKind::Colour)) {
            strError = NoMemoryMessage("WebP");
            return nullptr;
        }
        const int w = d.nWidth, h = d.nHeight;
        if (d.bAlpha) {
            std::vector<std::uint8_t> rgba(std::size_t(w) * 4 * std::size_t(h));
            if (!WebPDecodeRGBAInto(fragment.bytes, fragment.size, rgba.data(), rgba.size(), w * 4)) {
                strError = DamagedMessage("WebP", "the picture data is damaged");
                return nullptr;
            }
            for (int y = 0; y < h; ++y)
                PutColourRow8(canvas.Row(y), rgba.data() + std::size_t(y) * std::size_t(w) * 4, w, 4);
        } else {
            // Decoded top-down into the block, then its rows put in DIB order.
            const std::size_t stride = std::size_t(canvas.Stride());
            if (!WebPDecodeBGRInto(fragment.bytes, fragment.size, canvas.Bits(), stride * std::size_t(h),
                                   int(stride))) {
                strError = DamagedMessage("WebP", "the picture data is damaged");
                return nullptr;
            }
            // Stops at the middle, or each pair would be swapped back. With h = 5, rows 0 and 4
            // then 1 and 3 change places, and row 2 stays.
            for (int y = 0; y < h / 2; ++y)
                std::swap_ranges(canvas.Bits() + stride * std::size_t(y), canvas.Bits() + stride * std::size_t(y + 1),
                                 canvas.Bits() + stride * std::size_t(h - 1 - y));
        }
        return canvas.Release();
    } catch (const std::bad_alloc&) {
        // Reached when a vector cannot be allocated even though the size checks passed.
        strError = NoMemoryMessage("WebP");
        return nullptr;
    }
}
