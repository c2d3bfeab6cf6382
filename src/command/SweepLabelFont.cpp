/*
 * Measures, wraps and draws the labels of a sweep with a FreeType font. The constructor loads the
 * face and the line metrics; if that fails, m_pFace is empty, m_strProblem holds the reason, and
 * TextWidth and DrawLine do nothing but return. Text is read as UTF-8 through NextCodePoint
 * everywhere, so measuring and drawing step over the same characters. WrapText relies on TextWidth
 * for its cuts, and DrawLine blends one line at a time into a raster.
 */
#include "command/SweepLabelFont.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>

#ifndef CORVALA_LABEL_FONT
#define CORVALA_LABEL_FONT ""
#endif

namespace {
// Where fonts-dejavu-core puts it, when the build found no other.
constexpr const char* kDebianLabelFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// The next code point of UTF-8 text; a broken sequence reads as '?'.
char32_t NextCodePoint(std::string_view text, std::size_t& at)
{
    // Needs at < text.size(). At least one byte is consumed, so loops over a text end even when it
    // is broken.
    const auto c = static_cast<unsigned char>(text[at++]);
    int nMore = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
    if (c >= 0x80 && nMore == 0)
        return U'?';
    // The mask keeps the lead byte's payload: for E2 82 AC, nMore is 2, E2 & 0F gives 2, and the
    // two following bytes make it 20AC.
    char32_t code = nMore == 0 ? c : c & (0x3F >> nMore);
    for (; nMore > 0; --nMore) {
        // The byte that does not fit is not consumed; it starts the next code point.
        if (at >= text.size() || (static_cast<unsigned char>(text[at]) & 0xC0) != 0x80)
            return U'?';
        code = (code << 6) | (static_cast<unsigned char>(text[at++]) & 0x3F);
    }
    return code;
}

std::string_view Trimmed(std::string_view text)
{
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    return text;
}
} // namespace

struct CLabelFont::CFace {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    // The face belongs to the library and has to be released first.
    ~CFace()
    {
        if (face)
            FT_Done_Face(face);
        if (library)
            FT_Done_FreeType(library);
    }
    // The glyph's advance in 26.6 pixels; 0 for a glyph the font cannot give.
    long Advance(char32_t code) const
    {
        return FT_Load_Char(face, code, FT_LOAD_DEFAULT) == 0 ? face->glyph->advance.x : 0;
    }
};

CLabelFont::CLabelFont(int nPixelSize) : m_pFace(std::make_unique<CFace>())
{
    if (FT_Init_FreeType(&m_pFace->library) != 0) {
        m_strProblem = "cannot start FreeType for the labels";
        m_pFace.reset();
        return;
    }
    // The build's own path is tried before the Debian one, and the first that opens is used.
    for (const char* pszPath : {CORVALA_LABEL_FONT, kDebianLabelFont})
        if (*pszPath && FT_New_Face(m_pFace->library, pszPath, 0, &m_pFace->face) == 0)
            break;
    if (!m_pFace->face || FT_Set_Pixel_Sizes(m_pFace->face, 0, FT_UInt(nPixelSize)) != 0) {
        m_strProblem = std::string("cannot load the label font ") + kDebianLabelFont + " (fonts-dejavu-core)";
        m_pFace.reset();
        return;
    }
    const FT_Size_Metrics& metrics = m_pFace->face->size->metrics;
    // The metrics are in 64ths of a pixel and rounded up, so that no line is too low: 912 is 14.25
    // pixels and gives 15.
    m_nAscent = int((metrics.ascender + 63) >> 6);
    m_nLineHeight = int((metrics.height + 63) >> 6);
}

CLabelFont::~CLabelFont() = default;

bool CLabelFont::Loaded() const { return m_pFace != nullptr; }

int CLabelFont::TextWidth(std::string_view text) const
{
    if (!m_pFace)
        return 0;
    long nWidth = 0;
    for (std::size_t at = 0; at < text.size();)
        nWidth += m_pFace->Advance(NextCodePoint(text, at));
    // Rounded once for the whole text; rounding each glyph would add up to a pixel per character.
    return int((nWidth + 63) >> 6);
}

std::vector<std::string> CLabelFont::WrapText(std::string_view text, int nWidth, int nMostLines) const
{
    std::vector<std::string> lines;
    text = Trimmed(text);
    while (!text.empty() && int(lines.size()) < nMostLines) {
        // The last permitted line has to leave room for "..." when text remains, so it is measured
        // with the dots.
        const bool bLast = int(lines.size()) + 1 == nMostLines;
        if (TextWidth(text) <= nWidth) {
            lines.emplace_back(text);
            return lines;
        }
        // The longest start that fits, ending at a space when there is one.
        std::size_t nFit = 0, nSpace = 0;
        for (std::size_t at = 0; at < text.size();) {
            // Called only to move on by a whole character, so that nFit does not fall inside a
            // UTF-8 sequence.
            NextCodePoint(text, at);
            const std::string_view start = text.substr(0, at);
            if (TextWidth(bLast ? std::string(start) + "..." : std::string(start)) > nWidth)
                break;
            nFit = at;
            if (at < text.size() && text[at] == ' ')
                nSpace = at;
        }
        if (bLast) {
            lines.emplace_back(std::string(Trimmed(text.substr(0, nFit))) + "...");
            return lines;
        }
        // At least one byte is cut off, so the loop advances even when nWidth is too narrow for a
        // single character.
        const std::size_t nCut = nSpace > 0 ? nSpace : std::max<std::size_t>(nFit, 1);
        lines.emplace_back(Trimmed(text.substr(0, nCut)));
        text = Trimmed(text.substr(nCut));
    }
    return lines;
}

void CLabelFont::DrawLine(CRaster& raster, int x, int y, int nWidth, std::string_view text, COLORREF crText) const
{
    if (!m_pFace)
        return;
    FT_Face face = m_pFace->face;
    long nPen = long(x) << 6;
    const int nRight = std::min(raster.Width(), x + nWidth);
    const int nBaseline = y + m_nAscent;
    for (std::size_t at = 0; at < text.size();) {
        // The position has already moved on, so a glyph that fails to load is skipped without
        // width, just as Advance counts it as 0.
        if (FT_Load_Char(face, NextCodePoint(text, at), FT_LOAD_RENDER) != 0)
            continue;
        const FT_GlyphSlot glyph = face->glyph;
        const FT_Bitmap& bitmap = glyph->bitmap;
        const int nLeft = int(nPen >> 6) + glyph->bitmap_left;
        const int nTop = nBaseline - glyph->bitmap_top;
        // Only 8-bit coverage is drawn; for another bitmap format the pen still advances.
        if (bitmap.pixel_mode == FT_PIXEL_MODE_GRAY)
            for (unsigned row = 0; row < bitmap.rows; ++row) {
                const int py = nTop + int(row);
                if (py < 0 || py >= raster.Height())
                    continue;
                const unsigned char* pCoverage = bitmap.buffer + std::ptrdiff_t(row) * bitmap.pitch;
                for (unsigned col = 0; col < bitmap.width; ++col) {
                    const int px = nLeft + int(col);
                    const int a = pCoverage[col];
                    if (px < x || px >= nRight || a == 0)
                        continue;
                    const COLORREF under = raster.GetPixel(px, py);
                    auto blend = [a](unsigned nUnder, unsigned nOver) {
                        // Mixes by coverage, with 127 added for rounding: black over 255 at
                        // coverage 128 gives (255 * 127 + 127) / 255 = 127, and coverage 255 gives
                        // exactly the text colour.
                        return (int(nUnder) * (255 - a) + int(nOver) * a + 127) / 255;
                    };
                    raster.SetPixel(px, py,
                                    RGB(unsigned(blend(GetRValue(under), GetRValue(crText))),
                                        unsigned(blend(GetGValue(under), GetGValue(crText))),
                                        unsigned(blend(GetBValue(under), GetBValue(crText)))));
                }
            }
        nPen += glyph->advance.x;
    }
}
