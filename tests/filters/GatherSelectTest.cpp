#include "filters/GatherSelect.h"
#include "platform/Random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

// Both copies of the chosen neighbours (the AVX-512 one where this CPU has it), cached and streamed,
// against the rule, on row lengths around their vector widths, each row exactly n + 2 colours long
// so that a read past its end shows under the sanitizers.
TEST(SelectNeighbours, BothVersionsCopyTheNamedNeighbour)
{
    CRandom random(17);
    for (const int n : {1, 2, 7, 15, 16, 17, 30, 31, 32, 33, 63, 64, 65, 100}) {
        std::vector<COLORREF> rows[3];
        for (auto& row : rows) {
            row.resize(std::size_t(n + 2));
            for (auto& c : row)
                c = COLORREF(random.rand()) << 16 ^ COLORREF(random.rand());
        }
        std::vector<std::uint8_t> code(static_cast<std::size_t>(n));
        std::vector<COLORREF> expected(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i) {
            const int nPosition = int(random.rand() % 9);
            code[std::size_t(i)] = NeighbourCode(nPosition);
            expected[std::size_t(i)] = rows[nPosition % 3][std::size_t(i + nPosition / 3)] & 0x00FFFFFFu;
        }
        // Every start of the output within a cache line, so that streamed rows begin and end with
        // partial lines of every length; the guards around the output must stay.
        for (int nOffset = 0; nOffset < 16; ++nOffset)
            for (int nVersion = 0; nVersion < 3; ++nVersion) {
                std::vector<COLORREF> buffer(static_cast<std::size_t>(n + 32), 0xDEADBEEFu);
                COLORREF* out = buffer.data() + nOffset;
                if (nVersion < 2)
                    SelectNeighbours(code.data(), rows[0].data(), rows[1].data(), rows[2].data(), out, n,
                                     nVersion == 1);
                else
                    SelectNeighboursPortable(code.data(), rows[0].data(), rows[1].data(), rows[2].data(), out, n);
                EndStoreRows(true);
                const std::string where = "n = " + std::to_string(n) + ", offset " + std::to_string(nOffset) +
                                          (nVersion == 0   ? " cached"
                                           : nVersion == 1 ? " streamed"
                                                           : " portable");
                EXPECT_TRUE(std::equal(expected.begin(), expected.end(), out)) << where;
                EXPECT_TRUE(std::all_of(buffer.begin(), buffer.begin() + nOffset, [](COLORREF c) {
                    return c == 0xDEADBEEFu;
                })) << where;
                EXPECT_TRUE(std::all_of(buffer.begin() + nOffset + n, buffer.end(), [](COLORREF c) {
                    return c == 0xDEADBEEFu;
                })) << where;
            }
    }
}

// A comparator network sorts every input once it sorts every input of zeros and ones; here every one
// of the 512 with its columns sorted first, as the kernels hand it over.
TEST(SortNineWithSortedColumns, SortsEveryZeroOneInput)
{
    for (unsigned bits = 0; bits < 512; ++bits) {
        std::uint8_t p[9];
        for (int k = 0; k < 9; ++k)
            p[k] = std::uint8_t(bits >> k & 1u);
        for (int c = 0; c < 9; c += 3)
            std::sort(p + c, p + c + 3);
        std::uint8_t expected[9];
        std::copy(p, p + 9, expected);
        std::sort(expected, expected + 9);
        SortNineWithSortedColumns(p);
        EXPECT_TRUE(std::equal(p, p + 9, expected)) << "input bits " << bits;
    }
}
