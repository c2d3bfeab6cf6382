// Write-then-read round trips through the real file reader and writer: a raster built from the
// input, written as a BMP and read back, must come back pixel for pixel; a fuzzed BMP that opens,
// written and read again, must paint the same picture.
#include "dib/Dib.h"
#include "dib/Myfile.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

namespace {
constexpr int kWindow = 64;

// An in-memory file that CFile can write and then open by name.
class CMemoryFile {
public:
    CMemoryFile() : m_fd(::memfd_create("roundtrip", 0)) {}
    ~CMemoryFile()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    CMemoryFile(const CMemoryFile&) = delete;
    CMemoryFile& operator=(const CMemoryFile&) = delete;
    bool Write(HDIB hDib)
    {
        CFile file;
        return m_fd >= 0 && file.AttachForWriting(::dup(m_fd)) && WriteBmpFile(hDib, file) && file.Close();
    }
    HDIB Read(std::string* pstrError)
    {
        CFile file;
        if (!file.Open("/proc/self/fd/" + std::to_string(m_fd), CFile::modeRead))
            return nullptr;
        return ReadBmpFile(file, pstrError);
    }

private:
    int m_fd;
};

bool SamePicture(HDIB a, HDIB b)
{
    int wa = 0, ha = 0, wb = 0, hb = 0;
    DibImageSize(a, wa, ha);
    DibImageSize(b, wb, hb);
    if (wa != wb || ha != hb)
        return false;
    const int w = std::min(wa, kWindow), h = std::min(ha, kWindow);
    CRaster ra, rb;
    if (w <= 0 || h <= 0 || !ra.Create(w, h) || !rb.Create(w, h))
        return true;
    CPalette pa, pb;
    DibCreatePalette(a, pa);
    DibCreatePalette(b, pb);
    DibPaint(ra, RECT{0, 0, w, h}, a, RECT{0, 0, w, h}, &pa);
    DibPaint(rb, RECT{0, 0, w, h}, b, RECT{0, 0, w, h}, &pb);
    for (int y = 0; y < h; ++y)
        if (!std::equal(ra.row(y).begin(), ra.row(y).end(), rb.row(y).begin()))
            return false;
    return true;
}

void RasterRoundTrip(const std::uint8_t* pData, std::size_t nSize)
{
    if (nSize < 3)
        return;
    const int w = 1 + pData[0] % 96, h = 1 + pData[1] % 96;
    const int nRows = pData[2] % 4 == 0 ? -1 : 1 + pData[2] % h;
    pData += 3;
    nSize -= 3;
    CRaster raster;
    if (!raster.Create(w, h))
        return;
    std::size_t at = 0;
    for (int y = 0; y < h; ++y)
        for (COLORREF& c : raster.row(y)) {
            std::uint8_t v[3] = {};
            for (std::uint8_t& b : v)
                b = nSize ? pData[at++ % nSize] : 0;
            c = RGB(v[0], v[1], v[2]);
        }
    CBlockOwner dib(DibFromRaster(raster, nRows));
    CMemoryFile file;
    if (!dib.Get() || !file.Write(dib.Get()))
        std::abort();
    std::string strError;
    CBlockOwner back(file.Read(&strError));
    int bw = 0, bh = 0;
    DibImageSize(back.Get(), bw, bh);
    const int rows = nRows < 0 ? h : nRows;
    if (!back.Get() || bw != w || bh != rows)
        std::abort();
    CRaster painted;
    if (!painted.Create(w, rows))
        std::abort();
    DibPaint(painted, RECT{0, 0, w, rows}, back.Get(), RECT{0, 0, w, rows}, nullptr);
    for (int y = 0; y < rows; ++y)
        if (!std::equal(painted.row(y).begin(), painted.row(y).end(), raster.row(y).begin()))
            std::abort();
}

void BmpRoundTrip(const std::uint8_t* pData, std::size_t nSize)
{
    CBlockOwner dib(ReadBmpBytes(pData, nSize));
    CMemoryFile file;
    // Only 40-byte headers are written back; the others are refused by the writer, not torn.
    if (!dib.Get() || !file.Write(dib.Get()))
        return;
    CBlockOwner back(file.Read(nullptr));
    if (!back.Get() || !SamePicture(dib.Get(), back.Get()))
        std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t nSize)
{
    if (nSize >= 2 && pData[0] == 'B' && pData[1] == 'M')
        BmpRoundTrip(pData, nSize);
    else
        RasterRoundTrip(pData, nSize);
    return 0;
}
