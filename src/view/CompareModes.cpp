/*
 * Decides what the view's single compare pane shows and prepares the difference picture, the
 * divider position and the short texts around it. These are free functions without shared state:
 * the caller passes in the compare state, rasters and rectangles and gets a value back.
 * PaneSourceAt picks the source for an image column, while MakeDifference computes the picture
 * that the Difference source stands for, and its nLargest is what DifferenceScaleText turns into
 * words. ParseZoomPercent works the other way, from typed text to a reduced fraction.
 */
#include "view/CompareModes.h"

#include "platform/Colour.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <numeric>

CViewContent CompareLayoutContent(const CViewContent& content, ECompareMode eMode)
{
    if (eMode == ECompareMode::SideBySide)
        return content;
    CViewContent one = content;
    one.nResultRows = 0;
    return one;
}

// Only Split looks at x: with nSplitX = 100, column 99 shows the image and column 100 the result.
// Without a result the mode does not matter.
EPaneSource PaneSourceAt(const CCompareState& state, int x, bool bHasResult)
{
    if (!bHasResult)
        return EPaneSource::Image;
    switch (state.eMode) {
    case ECompareMode::Toggle:
        return state.bToggleShowsResult ? EPaneSource::Result : EPaneSource::Image;
    case ECompareMode::Difference:
        return EPaneSource::Difference;
    case ECompareMode::Split:
        return x < state.nSplitX ? EPaneSource::Image : EPaneSource::Result;
    case ECompareMode::SideBySide:
        break;
    }
    return EPaneSource::Image;
}

// The inner max keeps the upper bound from falling below 0, since std::clamp is undefined when its
// bounds are reversed; a width of -1 gives 0.
int ClampSplit(int nSplitX, int nWidth) { return std::clamp(nSplitX, 0, std::max(0, nWidth)); }

// The product is formed in 64 bits, so that it cannot overflow int before the division brings it
// down.
int SplitDeviceX(const CPaneRect& pane, int nSplitX, CZoom zoom)
{
    // The same rounding as the panes: device column d shows image column d * den / num.
    return pane.x + int(std::int64_t(nSplitX) * zoom.nNum / zoom.nDen);
}

bool MakeDifference(const CRaster& image, const CRaster& result, int nRows, CDifferencePicture& out)
{
    const int w = std::min(image.Width(), result.Width());
    const int h = std::min({nRows, image.Height(), result.Height()});
    // Clearing first means that no return path leaves an earlier picture or scale in `out`.
    // Pictures without common rows or columns count as success with an empty picture.
    out = {};
    if (w <= 0 || h <= 0)
        return true;
    if (!out.picture.Create(w, h))
        return false;
    // One maximum for all three channels keeps their proportions, and so the hue of a difference,
    // when the second pass scales them. That pass has to wait until the maximum of the whole
    // picture is known.
    int nLargest = 0;
    for (int y = 0; y < h; ++y) {
        const auto a = image.row(y);
        const auto b = result.row(y);
        auto d = out.picture.row(y);
        for (int x = 0; x < w; ++x) {
            const int r = std::abs(int(GetRValue(a[x])) - int(GetRValue(b[x])));
            const int g = std::abs(int(GetGValue(a[x])) - int(GetGValue(b[x])));
            const int bl = std::abs(int(GetBValue(a[x])) - int(GetBValue(b[x])));
            nLargest = std::max({nLargest, r, g, bl});
            d[x] = RGB(r, g, bl);
        }
    }
    out.nLargest = nLargest;
    // Zero would divide by zero in `scale`, and 255 would leave each value as it is. Otherwise,
    // with nLargest = 37, a difference of 10 becomes (5100 + 37) / 74 = 69.
    if (nLargest == 0 || nLargest == 255)
        return true;
    // Rounded to the nearest: the largest difference becomes exactly 255.
    auto scale = [nLargest](int v) { return (v * 255 * 2 + nLargest) / (2 * nLargest); };
    for (int y = 0; y < h; ++y)
        for (COLORREF& c : out.picture.row(y))
            c = RGB(scale(GetRValue(c)), scale(GetGValue(c)), scale(GetBValue(c)));
    return true;
}

std::string DifferenceScaleText(int nLargest)
{
    if (nLargest == 0)
        return "Difference: none, the pictures are equal";
    char text[96];
    std::snprintf(text, sizeof text, "Difference: white = %d (the largest), black = 0", nLargest);
    return text;
}

std::string ResultHint(const CPaneRect& result, const CPaneRect& visible)
{
    if (result.cx <= 0 || result.cy <= 0)
        return {};
    // Rectangles that merely touch count as outside: a result starting at x = 800 is not visible
    // in a part covering 0..799.
    const bool bRight = result.x >= visible.x + visible.cx;
    const bool bLeft = result.x + result.cx <= visible.x;
    const bool bBelow = result.y >= visible.y + visible.cy;
    const bool bAbove = result.y + result.cy <= visible.y;
    if (!(bRight || bLeft || bBelow || bAbove))
        return {};
    std::string where;
    if (bAbove)
        where = "above";
    else if (bBelow)
        where = "below";
    if (bLeft || bRight)
        where += std::string(where.empty() ? "" : " ") + (bLeft ? "left" : "right");
    // The words can name two directions but there is one arrow, and the horizontal one wins: a
    // result below and to the right reads "→ below right".
    const char* pszArrow = bRight ? "\u2192" : bLeft ? "\u2190" : bBelow ? "\u2193" : "\u2191";
    return std::string("result ") + pszArrow + " " + where + " (Ctrl+0 shows both)";
}

std::optional<CZoom> ParseZoomPercent(const std::string& strText)
{
    std::size_t i = 0;
    const std::size_t n = strText.size();
    auto skipSpaces = [&] {
        while (i < n && std::isspace(static_cast<unsigned char>(strText[i])))
            ++i;
    };
    skipSpaces();
    std::int64_t nWhole = 0;
    int nDigits = 0;
    // Seven digits at most keep nWhole small; an eighth stays unread and fails the end-of-text
    // test below.
    while (i < n && std::isdigit(static_cast<unsigned char>(strText[i])) && nDigits < 7) {
        nWhole = nWhole * 10 + (strText[i++] - '0');
        ++nDigits;
    }
    std::int64_t nTenths = 0;
    if (i < n && (strText[i] == '.' || strText[i] == ',')) {
        ++i;
        if (i < n && std::isdigit(static_cast<unsigned char>(strText[i])))
            nTenths = strText[i++] - '0';
        else if (nDigits == 0)
            return std::nullopt;
    }
    // Lets ".5" through as half a percent, but not ".0" or an empty text.
    if (nDigits == 0 && nTenths == 0)
        return std::nullopt;
    skipSpaces();
    if (i < n && strText[i] == '%')
        ++i;
    skipSpaces();
    // Leftover characters reject the whole text, so a second decimal as in "12.55" is refused
    // rather than rounded.
    if (i != n)
        return std::nullopt;
    // Counting in tenths of a percent makes 100 % equal to 1000/1000. "12.5" gives 125/1000, which
    // the gcd reduces to 1/8.
    const std::int64_t nNum = nWhole * 10 + nTenths, nDen = 1000;
    const CZoom zoom{nNum / std::gcd(nNum, nDen), nDen / std::gcd(nNum, nDen)};
    if (nNum <= 0 || zoom < kZoomMin || kZoomMax < zoom)
        return std::nullopt;
    return zoom;
}
