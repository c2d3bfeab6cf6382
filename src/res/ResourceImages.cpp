/*
 * Turns character maps compiled into the program into toolbar pictures and a cursor, and collects
 * the drawn application icon in several sizes. A map goes through one path: each character is
 * looked up in a shared colour key and written as one pixel. The toolbar maps are reached by
 * position in a table, so the order of that table is part of the interface. Icons and cursors pass
 * through QPixmap, so the application object must exist before they are asked for.
 */
#include "res/ResourceImages.h"

#include <QPixmap>

#include <array>
#include <cstring>

namespace {
// Small pictures are drawn pixel by pixel: a map of rows, one character per pixel, and a key that
// gives each character its colour ('.' is transparent).
struct CKeyColour {
    char ch;
    QRgb rgb;
};
// Upper and lower case are different keys. All the colours are fully opaque, so only characters
// absent from this table come out see-through.
constexpr CKeyColour kKey[] = {
    {'k', 0xff2b2d31}, {'w', 0xffffffff}, {'g', 0xff9aa1ab}, {'d', 0xff6b7280}, {'D', 0xff4a4f57},
    {'y', 0xfff3c04c}, {'Y', 0xffc99326}, {'l', 0xfffde9a4}, {'r', 0xffdc4433}, {'R', 0xffa32b1f},
    {'G', 0xff3daa4b}, {'b', 0xff3a73da}, {'B', 0xff1f4596}, {'c', 0xff2a5bb5}, {'s', 0xffcfe0fb},
    {'m', 0xff9dbdf2}, {'o', 0xfff08a24}, {'h', 0xffbcd6ff},
};

QRgb KeyColour(char ch)
{
    for (const CKeyColour& key : kKey)
        if (key.ch == ch)
            return key.rgb;
    // Reached by '.' and also by any character missing from the key, so a typing error in a map
    // shows up as a hole and not as a failure.
    return 0; // transparent
}

// The row count comes from the array type, so the same code serves the 15-row toolbar maps and the
// 32-row cursor.
template <std::size_t N>
QImage FromMap(const std::array<const char*, N>& rows)
{
    // The first row sets the width for all. A longer row would be cut off, and a shorter one would
    // be read past its end, so every row must have the same length.
    const int nWidth = int(std::strlen(rows[0]));
    // Not premultiplied, which matches the plain ARGB values of the key.
    QImage image(nWidth, int(N), QImage::Format_ARGB32);
    for (int y = 0; y < int(N); ++y)
        for (int x = 0; x < nWidth; ++x)
            image.setPixel(x, y, KeyColour(rows[y][x]));
    return image;
}

using ToolbarMap = std::array<const char*, 15>;

// Rows run from top to bottom, five to a source line, each 16 characters wide. All 15 must be
// given: a shorter list still compiles but leaves null row pointers that FromMap would follow.
constexpr ToolbarMap kOpen = {
    "................", ".kkkk...........", "kYyyYk..........", "kyyyyykkkkkkkk..", "kyyyyyyyyyyyyyk.",
    "kyyyyyyyyyyyyyk.", "kyyyyyyyyyyyyyk.", "kyyykkkkkkkkkkkk", "kyykwwwwwwwwwwwk", "kyyklllllllllllk",
    "kyklllllllllllk.", "kyklllllllllllk.", "kkllllllllllllk.", "kkkkkkkkkkkkkk..", "................",
};
// Only outlines are drawn inside the frame, a ring and a zigzag line above a base line.
constexpr ToolbarMap kEdgeDetect = {
    "................", ".dddddddddddddd.", ".dwwwwwwwwwkkwd.", ".dwwwwwwwwkwwkd.", ".dwwwwwwwwkwwkd.",
    ".dwwwkwwwwwkkwd.", ".dwwkwkwwwwwwwd.", ".dwkwwwkwkwwwwd.", ".dkwwwwwkwkwwwd.", ".dwwwwwwwwwkwwd.",
    ".dwwwwwwwwwwkwd.", ".dkkkkkkkkkkkkd.", ".dwwwwwwwwwwwwd.", ".dddddddddddddd.", "................",
};
// The panel in four colours lies behind one in white and dark grey; the front one simply replaces
// the cells it covers, as a map has no layers.
constexpr ToolbarMap kOutputType = {
    "kkkkkkkkk.......", "krrrrGGGk.......", "krrrrGGGk.......", "krrrrGGGk.......", "kbbbbyyyk.......",
    "kbbbbykkkkkkkkk.", "kbbbbykwwwwDDDk.", "kbbbbykwwwwDDDk.", "kkkkkkkwwwwDDDk.", "......kwwwwDDDk.",
    "......kDDDDwwwk.", "......kDDDDwwwk.", "......kDDDDwwwk.", "......kkkkkkkkk.", "................",
};
// The border between white and dark moves one cell left with each row, which gives the diagonal.
constexpr ToolbarMap kInverse = {
    "................", ".kkkkkkkkkkkkkk.", ".kwwwwwwwwwwwkk.", ".kwwwwwwwwwwkkk.", ".kwwwwwwwwwkkkk.",
    ".kwwwwwwwwkkkkk.", ".kwwwwwwwkkkkkk.", ".kwwwwwwkkkkkkk.", ".kwwwwwkkkkkkkk.", ".kwwwwkkkkkkkkk.",
    ".kwwwkkkkkkkkkk.", ".kwwkkkkkkkkkkk.", ".kwkkkkkkkkkkkk.", ".kkkkkkkkkkkkkk.", "................",
};
// Red and blue bars pair a bright column with a darker one for relief; the green ones use a single
// shade.
constexpr ToolbarMap kRgbHistogram = {
    "................", ".d..............", ".d..............", ".d.......rR.....", ".d.......rR.....",
    ".d...GG..rR.....", ".d...GG..rR..bB.", ".d...GGbBrR..bB.", ".d...GGbBrRGGbB.", ".drR.GGbBrRGGbB.",
    ".drR.GGbBrRGGbB.", ".drRbGGbBrRGGbB.", ".drRbGGbBrRGGbB.", ".dddddddddddddd.", "................",
};
// The small triangle at the lower right, rows of 5, 3 and 1 cells, is the usual sign of a
// drop-down.
constexpr ToolbarMap kFormulaType = {
    "................", "................", ".BBBBBBBBB......", ".BB......B......", "..BB............",
    "...BB...........", "....BB..........", ".....BB.........", "....BB..........", "...BB...........",
    "..BB......kkkkk.", ".BB......B.kkk..", ".BBBBBBBBB..k...", "................", "................",
};
// A 3 x 3 grid with the centre cell in orange; neighbouring cells alternate between two blues.
constexpr ToolbarMap kMask = {
    "................", ".BBBBBBBBBBBBB..", ".BsssBmmmBsssB..", ".BsssBmmmBsssB..", ".BsssBmmmBsssB..",
    ".BBBBBBBBBBBBB..", ".BmmmBoooBmmmB..", ".BmmmBoooBmmmB..", ".BmmmBoooBmmmB..", ".BBBBBBBBBBBBB..",
    ".BsssBmmmBsssB..", ".BsssBmmmBsssB..", ".BsssBmmmBsssB..", ".BBBBBBBBBBBBB..", "................",
};
// The 'w' and 'h' cells on the left form the highlight, and the 'c' cells on the right the shade.
constexpr ToolbarMap kWatershed = {
    "................", ".......BB.......", "......BbbB......", "......BbbB......", ".....BbbbbB.....",
    "....BbbbbbbB....", "....BbhbbbbB....", "...BbwbbbbbbB...", "...BbwbbbbbbB...", "...BbwbbbbbbB...",
    "...BbbwbbbbcB...", "...BbbbbbbbcB...", "....BbbbbbcB....", ".....BBBBBB.....", "................",
};
// The strands cross at rows 4 and 10, with red on top at the first crossing and blue at the
// second.
constexpr ToolbarMap kGenetic = {
    "..bb.......rr...", "..bbgggggggrr...", "...bb.....rr....", ".....bbgrr......", ".......rr.......",
    ".....rrgbb......", "...rr.....bb....", "..rrgggggggbb...", "...rr.....bb....", ".....rrgbb......",
    ".......bb.......", ".....bbgrr......", "...bb.....rr....", "..bbgggggggrr...", "..bb.......rr...",
};

// Position is the index ToolbarImage takes: 0 is kOpen and 8 is kGenetic. Inserting a map in the
// middle shifts the later ones, and the array size must grow with the list.
constexpr std::array<const ToolbarMap*, 9> kToolbarMaps = {
    &kOpen, &kEdgeDetect, &kOutputType, &kInverse, &kRgbHistogram, &kFormulaType, &kMask, &kWatershed, &kGenetic,
};

// Cursor 104: the arrow with an empty picture holding a question mark; hot spot at the arrow's tip.
constexpr std::array<const char*, 32> kNoImageCursor = {
    "k...............................",
    "kk..............................",
    "kwk.............................",
    "kwwk............................",
    "kwwwk...........................",
    "kwwwwk..........................",
    "kwwwwwk.........................",
    "kwwwwwwk........................",
    "kwwwwwwwk.......................",
    "kwwwwwwwwk......................",
    "kwwwwwwwwwk.....................",
    "kwwwwwwkkkkk....................",
    "kwwwkwwk........................",
    "kwwk.kwwk.......................",
    "kwk..kwwk.......................",
    "kk....kwwk......................",
    "k.....kwwk...kkkkkkkkkkkkkkkk...",
    ".......kwwk..kssssssssssssssk...",
    "........kk...ksssssBBBBsssssk...",
    ".............kssssBBssBBssssk...",
    ".............kssssssssBBssssk...",
    ".............ksssssssBBsssssk...",
    ".............kssssssBBssssssk...",
    ".............kssssssBBssssssk...",
    ".............kssssssssssssssk...",
    ".............kssssssBBssssssk...",
    ".............kssssssBBssssssk...",
    ".............kssssssssssssssk...",
    ".............kssssssssssssssk...",
    ".............kkkkkkkkkkkkkkkk...",
    "................................",
    "................................",
};
} // namespace

QImage ToolbarImage(int nIndex)
{
    // Tested as signed, so a negative index is caught too. The caller then gets a null image,
    // which isNull() reports.
    if (nIndex < 0 || nIndex >= int(kToolbarMaps.size()))
        return QImage();
    return FromMap(*kToolbarMaps[nIndex]);
}

QIcon ApplicationIcon()
{
    QIcon icon;
    // Each size is drawn afresh and not scaled, because the drawing changes with size: at 16 the
    // kernel is a single 2 x 2 square, from 24 the full grid, and from 48 a glow is added.
    for (int nSize : {16, 24, 32, 48, 64, 128, 256})
        icon.addPixmap(QPixmap::fromImage(ApplicationIconImage(nSize)));
    return icon;
}

// The hot spot (0, 0) is the top-left cell of the map, the first 'k' of the arrow. Shifting the
// arrow within the map means changing these two numbers as well.
QCursor NoImageCursor() { return QCursor(QPixmap::fromImage(FromMap(kNoImageCursor)), 0, 0); }
