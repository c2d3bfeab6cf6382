// Positioned reads split across threads, writes handed to the disk as they go, and memory blocks on
// both sides of the size where they come straight from the system.
#include "ScratchDir.h"
#include "platform/File.h"
#include "platform/MemoryBlock.h"
#include "platform/Parallel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {
constexpr int kThreadCounts[] = {1, 2, 3, 7};

std::vector<std::uint8_t> Pattern(std::size_t nCount)
{
    std::vector<std::uint8_t> bytes(nCount);
    std::uint32_t v = 12345;
    for (auto& b : bytes) {
        v = v * 1103515245u + 12345u;
        b = std::uint8_t(v >> 23);
    }
    return bytes;
}

void WriteFile(const std::string& strPath, const std::vector<std::uint8_t>& bytes)
{
    std::ofstream out(strPath, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Zeros all through, and every byte writable (a short mapping would fault, a short heap block trips
// AddressSanitizer).
void ExpectZeroAndWritable(HGLOBAL hBlock, std::size_t nBytes, bool bZero)
{
    ASSERT_NE(hBlock, nullptr);
    EXPECT_EQ(GlobalSize(hBlock), nBytes);
    const CBlockLock lock(hBlock);
    ASSERT_NE(lock.Bytes(), nullptr);
    if (bZero) {
        EXPECT_TRUE(std::all_of(lock.Bytes(), lock.Bytes() + nBytes, [](std::uint8_t b) { return b == 0; })) << nBytes;
    }
    std::fill(lock.Bytes(), lock.Bytes() + nBytes, std::uint8_t(0xA5));
    if (nBytes > 0) {
        EXPECT_EQ(lock.Bytes()[nBytes - 1], 0xA5);
    }
}
} // namespace

// Every read gives the file's bytes, and a read past the end gives exactly those before the end,
// whatever the thread count, the offset or the buffer's alignment.
TEST(FileReadAt, PiecesAcrossThreadsGiveTheFileBytes)
{
    const CScratchDir dir;
    const std::string path = dir / "bytes.bin";
    const std::size_t size = (std::size_t(21) << 20) + 4099;
    const std::vector<std::uint8_t> bytes = Pattern(size);
    WriteFile(path, bytes);
    const struct {
        std::uint64_t nOffset;
        std::size_t nCount;
        std::size_t nMisalign;
    } cases[] = {
        {0, size, 0},       // the whole file
        {54, size - 54, 1}, // a BMP's pixels behind its headers
        {7, (std::size_t(9) << 20) + 3, 3},
        {100, size, 0}, // runs past the end
        {size - 5, std::size_t(9) << 20, 2},
        {size, std::size_t(9) << 20, 0}, // starts at the end
        {size + 10, 10, 0},
    };
    for (const auto& c : cases) {
        const std::size_t expected = c.nOffset >= size ? 0 : std::min<std::size_t>(c.nCount, size - c.nOffset);
        for (const int nThreads : kThreadCounts) {
            const CThreadCountScope scope(nThreads);
            CFile file;
            ASSERT_TRUE(file.Open(path, CFile::modeRead));
            std::vector<std::uint8_t> buffer(c.nCount + c.nMisalign, 0xEE);
            std::uint8_t* out = buffer.data() + c.nMisalign;
            ASSERT_EQ(file.ReadAt(c.nOffset, out, c.nCount), expected) << c.nOffset << " on " << nThreads;
            EXPECT_TRUE(std::equal(out, out + expected,
                                   bytes.begin() + std::ptrdiff_t(std::min<std::uint64_t>(c.nOffset, size))))
                << c.nOffset << " on " << nThreads;
            EXPECT_TRUE(std::all_of(out + expected, out + c.nCount, [](std::uint8_t b) { return b == 0xEE; }))
                << "written past the bytes read at " << c.nOffset << " on " << nThreads;
        }
    }
}

// Writes in many sizes, some far over the step at which they are handed to the disk, make the file
// of their bytes in order.
TEST(FileWrite, LargeWritesKeepTheirBytesInOrder)
{
    const CScratchDir dir;
    const std::string path = dir / "written.bin";
    const std::vector<std::uint8_t> bytes = Pattern((std::size_t(13) << 20) + 77);
    const std::size_t pieces[] = {1, 54, std::size_t(5) << 20, 3, std::size_t(3) << 20, 4097};
    {
        CFile file;
        ASSERT_TRUE(file.Open(path, CFile::modeWrite));
        std::size_t at = 0;
        for (std::size_t i = 0; at < bytes.size(); ++i) {
            const std::size_t n = std::min(pieces[i % std::size(pieces)], bytes.size() - at);
            ASSERT_TRUE(file.Write(bytes.data() + at, n));
            at += n;
        }
        ASSERT_TRUE(file.Flush(true));
        ASSERT_TRUE(file.Close());
    }
    std::ifstream in(path, std::ios::binary);
    const std::vector<std::uint8_t> read{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    EXPECT_TRUE(read == bytes);
}

// A pipe refuses the hint that hands bytes to the disk; the writes must go through all the same.
TEST(FileWrite, LargeWritesThroughAPipeArriveWhole)
{
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const std::vector<std::uint8_t> bytes = Pattern((std::size_t(5) << 20) + 11);
    std::vector<std::uint8_t> received;
    std::thread reader([&] {
        std::uint8_t chunk[65536];
        for (ssize_t n; (n = ::read(fds[0], chunk, sizeof chunk)) > 0;)
            received.insert(received.end(), chunk, chunk + n);
        ::close(fds[0]);
    });
    {
        CFile file;
        EXPECT_TRUE(file.AttachForWriting(fds[1]));
        EXPECT_TRUE(file.Write(bytes.data(), std::size_t(3) << 20));
        EXPECT_TRUE(file.Write(bytes.data() + (std::size_t(3) << 20), bytes.size() - (std::size_t(3) << 20)));
        EXPECT_TRUE(file.Flush(false));
        EXPECT_TRUE(file.Close());
    }
    reader.join();
    EXPECT_TRUE(received == bytes);
}

TEST(MemoryBlock, SmallAndPictureSizedBlocksAreZeroAndWhole)
{
    const std::size_t sizes[] = {0,
                                 1,
                                 4095,
                                 (std::size_t(4) << 20) - 1,
                                 std::size_t(4) << 20,
                                 (std::size_t(6) << 20) + 1,
                                 (std::size_t(48) << 20) + 54};
    for (const std::size_t n : sizes) {
        // A freed block's memory handed out again must still come zeroed.
        for (int round = 0; round < 2; ++round) {
            const CBlockOwner zeroed(GlobalAlloc(n));
            ExpectZeroAndWritable(zeroed.Get(), n, true);
        }
        const CBlockOwner overwritten(GlobalAllocForOverwrite(n));
        ExpectZeroAndWritable(overwritten.Get(), n, false);
    }
}
