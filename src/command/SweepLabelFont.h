#pragma once
// The contact sheet's label text, drawn with FreeType in DejaVu Sans (the font file found when the
// program was configured, else Debian's place for it), without Qt, so that the CLI and Python draw
// the same labels as the window. Anti-aliased glyphs are blended in integers: the same text gives
// the same pixels on every run.
#include "platform/Raster.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

class CLabelFont {
public:
    // Loads the font at nPixelSize pixels; Loaded() says whether that worked.
    explicit CLabelFont(int nPixelSize);
    ~CLabelFont();
    CLabelFont(const CLabelFont&) = delete;
    CLabelFont& operator=(const CLabelFont&) = delete;

    bool Loaded() const;
    // Why the font is not there, for a warning: "cannot load the label font ...".
    const std::string& Problem() const { return m_strProblem; }
    // The distance between the baselines of two lines.
    int LineHeight() const { return m_nLineHeight; }

    // The advance of the text in pixels (UTF-8).
    int TextWidth(std::string_view text) const;
    // The text broken at spaces (or, for a word wider than the width, inside it) into lines at most
    // nWidth pixels wide; at most nMostLines, the last cut with "..." when the text goes on.
    std::vector<std::string> WrapText(std::string_view text, int nWidth, int nMostLines) const;
    // Draws one line with its top at y, from x, clipped to the raster and to nWidth pixels.
    void DrawLine(CRaster& raster, int x, int y, int nWidth, std::string_view text, COLORREF crText) const;

private:
    struct CFace;
    std::unique_ptr<CFace> m_pFace;
    std::string m_strProblem;
    int m_nLineHeight = 0;
    int m_nAscent = 0;
};
