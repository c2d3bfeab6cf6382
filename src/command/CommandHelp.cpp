/*
 * Holds the commands' help texts as constant data and finds them by command-line name.
 * FindCommandHelp searches the table and returns a pointer into it; CommandAbout builds on that
 * and joins the two texts of the row into one string. The histogram's text stands outside the
 * table and is returned without a search, and the rules on frame and size that results share have
 * a text of their own. Nothing here changes at run time, so the functions can be called in any
 * order and the pointers and references stay valid while the program runs. The texts restate rules
 * coded elsewhere, so a change to a filter's rule needs its text changed too.
 */
#include "command/CommandHelp.h"

#include <cstring>

namespace {
// Ties a command's name to its two texts: what it computes, and where it differs from what the
// name suggests. The second text must be "" and not null when there is nothing to add, as for
// average, because CommandAbout reads its first character.
struct CHelpRow {
    const char* pszCliName;
    CCommandHelp help;
};

// In the table's order. Each text says what the code does (see the function's header for the exact
// rule), so that a user of a library's operation of the same name is not surprised.
constexpr CHelpRow kHelp[] = {
    {"edge-detect",
     {"Marks each inner pixel as an edge or not by the 3 x 3 mask and the formula against the threshold 20: "
      "edges black on white (mono), white on black (inverse), or in the pixel's own colour (colour).",
      "The result is a two-level edge map, not a gradient image, and its frame is red, not black."}},
    {"prototyping",
     {"Learns nine 20 x 20 texture prototypes from 1000 random patches of the red channel by competitive "
      "learning, classifies the image in tiles of the chosen size by the prototype nearest to the 20 x 20 window "
      "around each, paints each tile in its prototype's colour, and adds a 50-row strip below the picture showing the "
      "prototypes.",
      "The result is 50 rows taller than the image. The patches and starting prototypes are drawn from the "
      "program's own srand/rand generator (the same sequence on every platform), seeded by --random-seed or "
      "the clock in seconds, so only a given seed repeats a picture."}},
    {"colour-to-grey",
     {"Writes trunc(0.299 R + 0.589 G + 0.114 B) into all three channels of each inner pixel.",
      "The green weight is 0.589, not the usual 0.587, and the value is truncated, not rounded; the result "
      "stays a 24-bit colour picture."}},
    {"roberts",
     {"The Roberts cross on the colour magnitude (the root of R*R + G*G + B*B) of each pixel and its right, "
      "lower and lower-right neighbours: black where the gradient exceeds 20, white elsewhere.",
      "A thresholded two-level map, not the gradient magnitude."}},
    {"convolution",
     {"Smooths each colour channel with the 3 x 3 binomial kernel 1 2 1 / 2 4 2 / 1 2 1 divided by 16, "
      "truncated.",
      "A fixed smoothing kernel: there is no kernel to choose."}},
    {"median",
     {"Gives each inner pixel the whole colour of the first of its nine neighbours (column by column) whose "
      "brightness (R*R + G*G + B*B) / (R + G + B) is the median of the nine.",
      "Not a per-channel median: it picks the neighbour of median brightness and copies its colour, so "
      "channels are never mixed from different pixels."}},
    {"average", {"Gives each inner pixel the per-channel sum of its 3 x 3 neighbourhood divided by 9, truncated.", ""}},
    {"low-pass",
     {"Gives each inner pixel the whole colour of one of its nine neighbours: the blue bytes of the "
      "neighbourhood sorted in ascending order are compared with the neighbourhood in gathering order, and "
      "the first position where both agree names the neighbour.",
      "A rank selection on the blue channel, not a linear low-pass filter: nothing is averaged."}},
    {"high-pass",
     {"As low-pass, but with the red bytes sorted in descending order.",
      "A rank selection on the red channel, not a linear high-pass filter: no differences are taken."}},
    {"invert",
     {"Replaces each channel value v by |max - v|, max being that channel's largest value in the image "
      "(outside its last column and row).",
      "Not 255 minus the value: it subtracts from each channel's maximum in the image, so a picture without "
      "pure white does not become pure black anywhere."}},
    {"erosion",
     {"A pure black pixel stays black when at most 5 of its 8 neighbours are pure white, else becomes white; "
      "every other pixel becomes white. Neighbours outside the image count as white.",
      "Works on black shapes on white by counting neighbours, not with a structuring element over grey "
      "levels; colours other than pure black and white count as neither."}},
    {"dilation",
     {"A pure white pixel stays white when at most 2 of its 8 neighbours are pure black, else becomes black; "
      "every other pixel becomes black. Neighbours outside the image count as white.",
      "Works on black shapes on white by counting neighbours, not with a structuring element over grey "
      "levels."}},
    {"zoom",
     {"Doubles the top-left quarter of the image by pixel replication into a picture of the image's own "
      "size: result (X, Y) shows source ((X + 1) / 2, (Y + 1) / 2).",
      "The result keeps the image's size, so three quarters of the image are left out."}},
    {"edge-linking",
     {"Smooths each colour channel with the 3 x 3 binomial kernel and writes the low 8 bits of the truncated "
      "Sobel gradient magnitude of each.",
      "Nothing is linked: it is a per-channel Sobel magnitude, and values above 255 wrap around."}},
    {"flip-horizontal",
     {"Mirrors the image about its horizontal axis.",
      "Exchanges top and bottom (what many programs call a vertical flip)."}},
    {"flip-vertical",
     {"Mirrors the image about its vertical axis.",
      "Exchanges left and right (what many programs call a horizontal flip)."}},
    {"genetic",
     {"Searches for an edge map by a genetic algorithm: the first generation is edge detection with the mask "
      "and formula at random thresholds, later ones come from crossover and mutation of whole edge maps, "
      "and the fittest (lowest cost) map is drawn black on white.",
      "Random: the thresholds, crossover and mutation draw from the program's own srand/rand generator (the "
      "same sequence on every platform), seeded by --random-seed or the clock in seconds, so only a given "
      "seed repeats a picture."}},
    {"watershed",
     {"Segments red, green and blue each on its own: a watershed on the gradient of the smoothed channel, "
      "then ten levels of diffusion within regions and merging of regions with weak boundaries; each pixel "
      "gets the low 8 bits of its three region means.",
      "The channels are segmented separately, so region borders differ between channels; the result is a "
      "picture of means, not a label image."}},
    {"region-grow",
     {"Grows one region from the seed pixel over 4-connected pixels whose colour is less than 75 from the "
      "region's running mean; each region pixel gets the mean at the moment it joined, every other pixel "
      "keeps its colour.",
      "One region from one seed, not a segmentation of the whole image."}},
    {"split-merge",
     {"Splits the image as a quadtree while the mean of a block's three channel variances is 225 or more, "
      "merges neighbouring regions across the split lines while the union's summed variance stays below "
      "225, and paints every region with its mean colour (truncated).",
      "The result is a picture of region means, not a label image."}},
};

// By this brightness formula a pixel of 200, 100, 50 counts as 52500 / 350 = 150, not as the plain
// mean of about 117. The margins left out make the totals differ: in a 100 x 100 picture red
// counts 99 x 99 = 9801 pixels, green and blue 90 x 90 = 8100, and rgb all 10000.
constexpr CCommandHelp kHistogram = {
    "Counts the 256 values of one channel (red, green or blue) or of the brightness "
    "(R*R + G*G + B*B) / (R + G + B) (rgb) over the picture as shown.",
    "Red leaves out the first row and column, green and blue the first 10 rows and columns; rgb counts "
    "every pixel."};
} // namespace

// The caller gets a pointer to constant data that it must not free, or nullptr, which it has to
// test for before reading the texts.
const CCommandHelp* FindCommandHelp(const CCommandInfo& command)
{
    // A command may have no command-line name, and strcmp must not be given a null pointer.
    if (!command.pszCliName)
        return nullptr;
    // Names must match exactly, case included, and the first match wins, so a second row with the
    // same name would never be reached. A command renamed in its own table loses its help until
    // the row here is renamed as well.
    for (const CHelpRow& row : kHelp)
        if (std::strcmp(row.pszCliName, command.pszCliName) == 0)
            return &row.help;
    // A command without a row is not an error here; CommandAbout turns this into an empty text.
    return nullptr;
}

// Returns a reference, not a pointer, because this text exists in every case and the caller has
// nothing to test.
const CCommandHelp& HistogramHelp() { return kHistogram; }

const char* CommonResultHelp()
{
    // The exceptions are named in the text itself, so a new command with another frame colour or
    // result size has to be added to it. By these rules a 640 x 480 image gives a 640 x 480
    // result, and 640 x 530 from prototyping.
    return "Every result has a one-pixel frame around the image: red for edge-detect, black for the others; "
           "the commands that work on the inner pixels leave the frame as the border. Results are the size of "
           "the image, except prototyping's, which is 50 rows taller.";
}

// Returns a string of its own, built at each call, so the caller may change or keep it without
// touching the table.
std::string CommandAbout(const CCommandInfo& command)
{
    const CCommandHelp* help = FindCommandHelp(command);
    // No help gives an empty string, so a caller can print or append the result without a test.
    if (!help)
        return {};
    // The space is added only when a second text follows: median gives both texts with a space
    // between them, average only its first, without a trailing space.
    return *help->pszDiffers ? std::string(help->pszComputes) + " " + help->pszDiffers : help->pszComputes;
}
