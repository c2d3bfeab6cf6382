/*
 * Arranges equal-sized pictures in a near-square grid, scales each to one tile width and draws it
 * with its label into a single raster. RenderContactSheet drives the rest: it checks the tiles,
 * wraps the labels, gets the boxes from LayoutContactSheet, then scales and copies tile by tile.
 * Wrapping comes before the layout because it sets the label height. Index i means the same tile
 * in the input, the wrapped lines and the layout's places, and SheetTileAt returns that index.
 */
#include "command/SweepSheet.h"

#include "command/SweepLabelFont.h"

#include <algorithm>
#include <cstdint>

namespace {
constexpr COLORREF kGround = RGB(224, 224, 224);
constexpr COLORREF kLabelText = RGB(0, 0, 0);
constexpr int kLabelPadding = 3;

// The sheet's side of n cells of nCell each, with the gaps; more than kMaxSheetSide when it would be.
std::int64_t SheetSide(std::int64_t n, std::int64_t nCell) { return kSheetGap + n * (nCell + kSheetGap); }
} // namespace

std::optional<std::size_t> SheetTileAt(const CSheetLayout& layout, int x, int y)
{
    for (std::size_t i = 0; i < layout.places.size(); ++i) {
        const CSheetBox& p = layout.places[i].picture;
        // The label band is as wide as the picture and starts at its lower edge, so one box test
        // covers both; a band of height 0 leaves just the picture.
        const int nBottom = layout.places[i].label.nY + layout.places[i].label.nHeight;
        if (x >= p.nX && x < p.nX + p.nWidth && y >= p.nY && y < nBottom)
            return i;
    }
    return std::nullopt;
}

int TileHeightFor(int nPictureWidth, int nPictureHeight, int nTileWidth)
{
    if (nPictureWidth <= 0)
        return 1;
    // Doubling both sides of the division rounds halves up in integers: 2 x 3 at width 1 gives (6
    // + 2) / 4 = 2, for 1.5.
    const std::int64_t h =
        (std::int64_t(nPictureHeight) * nTileWidth * 2 + nPictureWidth) / (2 * std::int64_t(nPictureWidth));
    // The cap is one above the limit, so an overlong tile still fits an int and LayoutContactSheet
    // still refuses it.
    return int(std::clamp<std::int64_t>(h, 1, kMaxSheetSide + 1));
}

std::optional<CSheetLayout> LayoutContactSheet(std::size_t nTiles, int nPictureWidth, int nPictureHeight,
                                               int nTileWidth, int nLabelHeight)
{
    if (nTiles == 0 || nPictureWidth <= 0 || nPictureHeight <= 0 || nTileWidth <= 0 || nLabelHeight < 0 ||
        nTiles > std::size_t(kMaxSheetSide))
        return std::nullopt;
    const std::int64_t nCellWidth = nTileWidth;
    const std::int64_t nTileHeight = TileHeightFor(nPictureWidth, nPictureHeight, nTileWidth);
    const std::int64_t nCellHeight = nTileHeight + nLabelHeight;
    const std::int64_t n = std::int64_t(nTiles);
    std::int64_t nBestColumns = 0;
    double fBest = 0;
    for (std::int64_t c = 1; c <= n; ++c) {
        const std::int64_t r = (n + c - 1) / c;
        const double w = double(SheetSide(c, nCellWidth)), h = double(SheetSide(r, nCellHeight));
        // Long side over short side, so 1 is a square. Five tiles of 256 x 192 without labels give
        // 272 x 1008 (3.71) for one column, 536 x 608 (1.13) for two and 800 x 408 (1.96) for
        // three: two columns win.
        const double fOff = std::max(w / h, h / w);
        if (nBestColumns == 0 || fOff < fBest)
            nBestColumns = c, fBest = fOff;
    }
    const std::int64_t nRows = (n + nBestColumns - 1) / nBestColumns;
    const std::int64_t nWidth = SheetSide(nBestColumns, nCellWidth), nHeight = SheetSide(nRows, nCellHeight);
    if (nWidth > kMaxSheetSide || nHeight > kMaxSheetSide)
        return std::nullopt;
    CSheetLayout layout;
    layout.nWidth = int(nWidth);
    layout.nHeight = int(nHeight);
    layout.nColumns = int(nBestColumns);
    layout.nRows = int(nRows);
    for (std::int64_t i = 0; i < n; ++i) {
        const int x = int(kSheetGap + (i % nBestColumns) * (nCellWidth + kSheetGap));
        const int y = int(kSheetGap + (i / nBestColumns) * (nCellHeight + kSheetGap));
        layout.places.push_back(
            {{x, y, nTileWidth, int(nTileHeight)}, {x, y + int(nTileHeight), nTileWidth, nLabelHeight}});
    }
    return layout;
}

void ScaleToTile(const CRaster& picture, int nRows, int nWidth, int nHeight, CRaster& tile)
{
    const int w = picture.Width(), h = std::clamp(nRows, 0, picture.Height());
    if (!tile.Create(nWidth, nHeight) || w <= 0 || h <= 0)
        return;
    // One entry more than there are columns, so that the last column finds its right edge, w, at x
    // + 1.
    std::vector<int> xFrom(std::size_t(nWidth) + 1);
    for (int x = 0; x <= nWidth; ++x)
        xFrom[std::size_t(x)] = int(std::int64_t(x) * w / nWidth);
    for (int y = 0; y < nHeight; ++y) {
        const int y0 = int(std::int64_t(y) * h / nHeight);
        // Shrinking 10 rows to 4 gives the edges 0, 2, 5, 7, 10, so each source row counts once.
        // Enlarging 2 rows to 5 would leave some boxes empty; the max gives them one row, reading
        // 0, 0, 0, 1, 1. As y0 < h, y0 + 1 stays inside the picture.
        const int y1 = std::max(y0 + 1, int(std::int64_t(y + 1) * h / nHeight));
        COLORREF* out = tile.row(y).data();
        for (int x = 0; x < nWidth; ++x) {
            const int x0 = xFrom[std::size_t(x)];
            const int x1 = std::max(x0 + 1, xFrom[std::size_t(x) + 1]);
            std::uint64_t r = 0, g = 0, b = 0;
            for (int sy = y0; sy < y1; ++sy) {
                const COLORREF* in = picture.row(sy).data();
                for (int sx = x0; sx < x1; ++sx)
                    r += GetRValue(in[sx]), g += GetGValue(in[sx]), b += GetBValue(in[sx]);
            }
            // At least 1, since both spans are. Adding n / 2 rounds halves up: four pixels summing
            // to 10 give 12 / 4 = 3.
            const std::uint64_t n = std::uint64_t(y1 - y0) * std::uint64_t(x1 - x0);
            out[x] = RGB(unsigned((r + n / 2) / n), unsigned((g + n / 2) / n), unsigned((b + n / 2) / n));
        }
    }
}

CSheetOutcome RenderContactSheet(std::span<const CSheetTile> tiles, int nTileWidth, CRaster& sheet)
{
    CSheetOutcome outcome;
    // Cleared first, so that a refusal below does not leave an earlier picture in the caller's
    // raster.
    sheet.Destroy();
    if (tiles.empty()) {
        outcome.strMessage = "A contact sheet needs at least one picture.";
        return outcome;
    }
    const int w = tiles[0].pPicture ? tiles[0].pPicture->Width() : 0;
    // Only the rows shown are compared, so pictures of different heights pass when their shown
    // parts match. A null first picture gives 0 x 0, which the loop refuses at its first step.
    const int h = tiles[0].pPicture ? std::min(tiles[0].nShownRows, tiles[0].pPicture->Height()) : 0;
    for (const CSheetTile& tile : tiles)
        if (!tile.pPicture || tile.pPicture->Width() != w || std::min(tile.nShownRows, tile.pPicture->Height()) != h ||
            w <= 0 || h <= 0) {
            outcome.strMessage = "The pictures of a contact sheet must all have the same size, and not be empty.";
            return outcome;
        }
    if (nTileWidth < kMinTileWidth || nTileWidth > kMaxTileWidth) {
        outcome.strMessage = "The tile width must be from " + std::to_string(kMinTileWidth) + " to " +
                             std::to_string(kMaxTileWidth) + " pixels.";
        return outcome;
    }

    const CLabelFont font(kLabelPixelSize);
    const int nTextWidth = nTileWidth - 2 * kLabelPadding;
    // Stays empty without a font, which makes the label height 0 and skips the drawing below.
    std::vector<std::vector<std::string>> lines;
    int nLines = 0;
    if (font.Loaded())
        for (const CSheetTile& tile : tiles) {
            lines.push_back(font.WrapText(tile.strLabel, nTextWidth, kMostLabelLines));
            nLines = std::max(nLines, int(lines.back().size()));
        }
    // All bands share the height of the longest label: two lines at a line height of 16 would take
    // 2 * 16 + 6 = 38 pixels.
    const int nLabelHeight = nLines > 0 ? nLines * font.LineHeight() + 2 * kLabelPadding : 0;
    const auto layout = LayoutContactSheet(tiles.size(), w, h, nTileWidth, nLabelHeight);
    if (!layout) {
        outcome.strMessage = "The contact sheet would be larger than " + std::to_string(kMaxSheetSide) + " x " +
                             std::to_string(kMaxSheetSide) + " pixels: use a smaller tile width.";
        return outcome;
    }
    if (!sheet.Create(layout->nWidth, layout->nHeight)) {
        outcome.strMessage = "Not enough memory for a " + std::to_string(layout->nWidth) + " x " +
                             std::to_string(layout->nHeight) + " contact sheet.";
        return outcome;
    }
    sheet.FillSolidRect(0, 0, layout->nWidth, layout->nHeight, kGround);
    for (std::size_t i = 0; i < tiles.size(); ++i) {
        const CSheetPlace& place = layout->places[i];
        CRaster scaled;
        ScaleToTile(*tiles[i].pPicture, tiles[i].nShownRows, place.picture.nWidth, place.picture.nHeight, scaled);
        // The sizes were checked above, so an empty tile here means that its raster could not be
        // created; the half-drawn sheet is dropped.
        if (scaled.IsEmpty()) {
            sheet.Destroy();
            outcome.strMessage = "Not enough memory for the tiles of the contact sheet.";
            return outcome;
        }
        sheet.BitBlt(place.picture.nX, place.picture.nY, scaled);
        if (i < lines.size())
            for (std::size_t l = 0; l < lines[i].size(); ++l)
                font.DrawLine(sheet, place.label.nX + kLabelPadding,
                              place.label.nY + kLabelPadding + int(l) * font.LineHeight(), nTextWidth, lines[i][l],
                              kLabelText);
    }
    outcome.bOk = true;
    outcome.strMessage = font.Loaded() ? std::string() : font.Problem() + "; the sheet has no labels";
    outcome.layout = *layout;
    return outcome;
}
