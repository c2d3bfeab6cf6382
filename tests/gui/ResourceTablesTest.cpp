// The menus and the string table as the program ships them: every id, text and prompt.
#include "res/Menus.h"
#include "res/Resource.h"
#include "res/StringTable.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {
// "id text" per item, "-" for a separator, "text: [...]" for a submenu.
std::string Flatten(const CMenuItem& popup)
{
    // Walks the direct children only and leaves out the popup's own text, which is why the menu
    // test compares strText separately. A popup without children gives an empty string.
    std::string out;
    for (const CMenuItem& item : popup.children) {
        // The bar goes before every item but the first. An empty out can stand for "first" because
        // each branch below adds at least one character, so even an item without text counts.
        if (!out.empty())
            out += " | ";
        // Children are looked at before the id, so a submenu whose id is 0 is not taken for a
        // separator. The recursion puts the inner items in brackets, as in "Fliping: [32823
        // Horizontally | 32824 Vertically]".
        if (!item.children.empty())
            out += item.strText + ": [" + Flatten(item) + "]";
        else if (item.nId == 0)
            out += "-";
        else
            out += std::to_string(item.nId) + " " + item.strText;
    }
    return out;
}
} // namespace

// Whole strings are compared, so the order of items, the place of separators, the "&" marks and
// the shortcut text after each tab all count.
TEST(ResourceTables, MainMenuItemsAndIds)
{
    // Each pair holds a top-level title and its flattened popup. Ids stand as plain numbers, so
    // the expectation does not move along when a constant changes. Neighbouring literals join into
    // one string, so a line that is continued must end with its own " | ".
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"&File", "57600 &New\tCtrl+N | 57601 &Open...\tCtrl+O | - | 57604 Save &Result As...\tCtrl+Shift+S | "
                  "32825 Save &Image As... | - | 32842 Save Re&cipe... | 32843 &Apply Recipe... | - | 57616 Recent File | - | 32821 Properties | - | 57665 E&xit"},
        {"&Edit", "102 &Edge Detect\tCtrl+E | 113 &Prototyping\tCtrl+P | - | 57643 &Undo\tCtrl+Z | "
                  "57644 &Redo\tCtrl+Y | 32835 Use Result as &Image | 32844 Repeat &Last Command\tCtrl+R | - | "
                  "57635 Cu&t\tCtrl+X | 57634 &Copy\tCtrl+C | 32840 Copy Command Li&ne | 32841 Copy P&ython | "
                  "32846 Random See&d... | "
                  "&Output type\tShift+C: [112 &Colour | 111 &Monochrome] | "
                  "&Formula type\tShift+F: [106 Difference-&AND | 107 Difference-&OR | 108 &Summation] | - | "
                  "110 &Mask...\tCtrl+F | - | Resolution\tShift+R: [32771 &Low | 32772 &Medium | 32773 &High]"},
        {"&View", "59392 &Tool Bar | 59393 &Status bar | - | 32830 Zoom &In\tCtrl++, Ctrl+=, Ctrl+Wheel | "
                  "32831 Zoom &Out\tCtrl+-, Ctrl+Wheel | 32832 &Actual Size\tCtrl+1 | 32833 &Fit to Window\tCtrl+0 | - | "
                  "32834 Result O&ver Image | - | 32845 &History"},
        {"&Histogram", "32781 &Red | 32782 &Green | 32783 &Blue | 32784 &RGB"},
        {"Pre-Processing", "32785 &ColortoGrey | 32803 &Robert operator | 32809 &Convolution | 32804 &Median Filter | "
                           "32805 &Ne Averaging | 32806 &Low Pass Filter | 32807 High Pass Filter | "
                           "32808 Invert &Colors | 32810 &Erosion | 32812 &Dilation | 32811 &Zoom image | "
                           "32813 Edge Linking | Fliping: [32823 Horizontally | 32824 Vertically]"},
        {"&Genetic Optimisation", "32789 &Gene"},
        {"&Segmentation", "32814 &Watershed | 32818 &Regiongrow | 32819 SplitandMerge"},
        {"&Help", "57664 &About VESTRAKO | 57667 &Help Contents"},
    };
    const std::vector<CMenuItem>& menu = MainMenu();
    // Stops the test on a mismatch, because the loop runs to the menu's size and would read past
    // the end of expected if the menu were longer.
    ASSERT_EQ(menu.size(), expected.size());
    for (std::size_t i = 0; i < menu.size(); ++i) {
        EXPECT_EQ(menu[i].strText, expected[i].first);
        EXPECT_EQ(Flatten(menu[i]), expected[i].second) << expected[i].first;
    }
    // The same three items as the "&Formula type" submenu of Edit above, so a change to them has
    // to be made in both expectations.
    EXPECT_EQ(Flatten(FormulaMenu()), "106 Difference-&AND | 107 Difference-&OR | 108 &Summation");
    // This popup carries a title of its own, "RES", while the Edit submenu with the same three
    // items reads "Resolution" and shows a shortcut.
    EXPECT_EQ(ResolutionMenu().strText, "RES");
    EXPECT_EQ(Flatten(ResolutionMenu()), "32771 &Low | 32772 &Medium | 32773 &High");
}

TEST(ResourceTables, ProgramStringsPromptsAndTooltips)
{
    // Texts are matched to the character: spelling, double blanks and a blank after the newline
    // belong to the expected value. The newline parts the prompt from the tooltip.
    const std::vector<std::pair<int, std::string>> expected = {
        {101, "Enter the threshold amount\nThreshold."},
        {102, "Run edge detect algorithm\nEdge Detect"},
        {103, "Select type of output\nOutput Type"},
        {104, "Select the formula type\nFormula type"},
        {109, "Black on white or White on Black\nInverse"},
        {110, "Change the Mask\nMask Setting"},
        {128, "Corvala\n\nCorval\n\n\nCorvala.Document\nCorval Document"},
        {32776, "Red Pixel Hisogram generation"},
        {32777, "Green Pixel Hisogram generation"},
        {32778, "Blue Pixel Hisogram generation"},
        {32779, "RGB  Pixel Hisogram generation"},
        {32780, "Image Segmentation"},
        {32781, "Red  pixel Hisogram"},
        {32782, "Green pixel Histogram"},
        {32783, "Blue pixel Histogram"},
        {32784, "RGB  pixel Histogram\n RGB Histogram"},
        {32785, "Start Segmentation\n Start Segmentation"},
        {32786, "Start Segmentation"},
        {32789, "Run Genetic Algorithmn\n Run Genetic Algorithm"},
        {32790, "Start Segmentation"},
        {32793, "Run Histogram algorithmn"},
        {32804, "displays Median filtered image\n median filtered image"},
        {32806, "Low Pass Filtered Image\n draws low pass filtered image"},
        {32807, "Draws High Pass Filter Image\n Draws high pass filter image"},
        {32808, "Inverted image display\n DIsplays color inverted image"},
        {32809, "Start Convolution"},
        {32814, "Run Watershed Algorithm\n Watershed Algorithm"},
        {32823, "Flips the image horizontally"},
        {32824, "Flips the image vertically"},
        {57344, "Corvala"},
        {57345, "Ready"},
        {59143, "Corvala by Halvorsk"},
    };
    // Asks only for the ids listed, so a string added to the table needs its own row here. A row
    // missing from the table shows up as an empty string against the expected text.
    for (const auto& [nId, strText] : expected)
        EXPECT_EQ(LoadString(nId), strText) << nId;

    // Ids the table does not hold show no prompt.
    for (int nId : std::initializer_list<int>{ID_PROTOTYPING, ID_DIFFERENCE_AND, ID_SUMMATION, ID_RESOLUTION_LOW, ID_EROSION, ID_PROPERTIES,
                                              ID_HELP_FINDER, ID_HELP, 59137})
        EXPECT_EQ(LoadString(nId), "") << nId;

    // The text is cut at the newline: "RGB  pixel Histogram\n RGB Histogram" gives the first part
    // as the prompt and the second as the tooltip, its leading blank kept.
    EXPECT_EQ(PromptOf(ID_HISTOGRAM_RGB), "RGB  pixel Histogram");
    EXPECT_EQ(TooltipOf(ID_HISTOGRAM_RGB), " RGB Histogram");
    // Without a newline the whole text is the prompt and the tooltip is empty.
    EXPECT_EQ(PromptOf(ID_FLIP_VERTICALLY), "Flips the image vertically");
    EXPECT_EQ(TooltipOf(ID_FLIP_VERTICALLY), "");
    // Neither this tooltip nor the next prompt is in the list above. The recent-file check uses
    // the fourth id of the range, so the prompt has to hold beyond the first entry.
    EXPECT_EQ(TooltipOf(ID_FILE_OPEN), "Open");
    EXPECT_EQ(PromptOf(ID_FILE_MRU_FILE1 + 3), "Open this document");
}
