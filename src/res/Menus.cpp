/*
 * Holds the menus as trees of CMenuItem constants and looks up ids in them. Each menu function
 * builds its tree on its first call and then hands out a reference to that same object, so items
 * stay at fixed addresses for the rest of the run. The text and path lookups walk the main menu
 * depth first and stop at the first match; the two drop-downs are separate trees that they do not
 * search. Mnemonics and shortcut hints are stripped on the way out, so the trees keep the text as
 * shown.
 */
#include "res/Menus.h"

#include "res/Resource.h"

namespace {
CMenuItem Item(int nId, std::string strText) { return {nId, std::move(strText), {}, false}; }
CMenuItem Separator() { return {}; }
// A popup carries id 0, which no lookup matches, so it is reached only through its children and
// adds its text to their paths.
CMenuItem Popup(std::string strText, std::vector<CMenuItem> children)
{
    return {0, std::move(strText), std::move(children), false};
}

// Checks an item before its children, in list order, so an id used twice yields the earlier one.
// The pointer refers into `items` and is valid as long as that tree is.
const CMenuItem* Find(const std::vector<CMenuItem>& items, int nId)
{
    for (const auto& item : items) {
        // Separators and popups share id 0; without the second test a search for 0 would return
        // the File popup.
        if (item.nId == nId && nId != 0)
            return &item;
        if (const CMenuItem* found = Find(item.children, nId))
            return found;
    }
    return nullptr;
}
} // namespace

const std::vector<CMenuItem>& MainMenu()
{
    // The recent-file entry is written with braces because Item() fixes the greyed flag to false.
    // The formula and resolution popups under Edit repeat the lists in FormulaMenu() and
    // ResolutionMenu(), so a change to one belongs in the other too.
    static const std::vector<CMenuItem> menu = {
        Popup("&File", {Item(ID_FILE_NEW, "&New\tCtrl+N"), Item(ID_FILE_OPEN, "&Open...\tCtrl+O"), Separator(),
                        Item(ID_FILE_SAVE_AS, "Save &Result As...\tCtrl+Shift+S"),
                        Item(ID_FILE_SAVE_IMAGE_AS, "Save &Image As..."), Separator(),
                        Item(ID_FILE_SAVE_RECIPE, "Save Re&cipe..."), Item(ID_FILE_APPLY_RECIPE, "&Apply Recipe..."),
                        Separator(),
                        {ID_FILE_MRU_FILE1, "Recent File", {}, true}, Separator(),
                        Item(ID_PROPERTIES, "Properties"), Separator(), Item(ID_APP_EXIT, "E&xit")}),
        Popup("&Edit", {Item(ID_EDGE_DETECT, "&Edge Detect\tCtrl+E"), Item(ID_PROTOTYPING, "&Prototyping\tCtrl+P"),
                        Separator(), Item(ID_EDIT_UNDO, "&Undo\tCtrl+Z"), Item(ID_EDIT_REDO, "&Redo\tCtrl+Y"),
                        Item(ID_EDIT_USE_RESULT, "Use Result as &Image"),
                        Item(ID_EDIT_REPEAT_LAST, "Repeat &Last Command\tCtrl+R"), Separator(),
                        Item(ID_EDIT_CUT, "Cu&t\tCtrl+X"), Item(ID_EDIT_COPY, "&Copy\tCtrl+C"),
                        Item(ID_EDIT_COPY_COMMAND_LINE, "Copy Command Li&ne"), Item(ID_EDIT_COPY_PYTHON, "Copy P&ython"),
                        Item(ID_EDIT_RANDOM_SEED, "Random See&d..."),
                        Popup("&Output type\tShift+C", {Item(ID_COLOUR, "&Colour"), Item(ID_MONOCHROME, "&Monochrome")}),
                        Popup("&Formula type\tShift+F", {Item(ID_DIFFERENCE_AND, "Difference-&AND"),
                                                         Item(ID_DIFFERENCE_OR, "Difference-&OR"),
                                                         Item(ID_SUMMATION, "&Summation")}),
                        Separator(), Item(ID_MASK, "&Mask...\tCtrl+F"), Separator(),
                        Popup("Resolution\tShift+R", {Item(ID_RESOLUTION_LOW, "&Low"), Item(ID_RESOLUTION_MEDIUM, "&Medium"),
                                                      Item(ID_RESOLUTION_HIGH, "&High")})}),
        Popup("&View", {Item(ID_VIEW_TOOLBAR, "&Tool Bar"), Item(ID_VIEW_STATUS_BAR, "&Status bar"), Separator(),
                        Item(ID_VIEW_ZOOM_IN, "Zoom &In\tCtrl++, Ctrl+=, Ctrl+Wheel"),
                        Item(ID_VIEW_ZOOM_OUT, "Zoom &Out\tCtrl+-, Ctrl+Wheel"),
                        Item(ID_VIEW_ACTUAL_SIZE, "&Actual Size\tCtrl+1"),
                        Item(ID_VIEW_FIT_TO_WINDOW, "&Fit to Window\tCtrl+0"), Separator(),
                        Item(ID_VIEW_RESULT_OVER_IMAGE, "Result O&ver Image"), Separator(),
                        Item(ID_VIEW_HISTORY, "&History")}),
        Popup("&Histogram", {Item(ID_HISTOGRAM_RED, "&Red"), Item(ID_HISTOGRAM_GREEN, "&Green"),
                             Item(ID_HISTOGRAM_BLUE, "&Blue"), Item(ID_HISTOGRAM_RGB, "&RGB")}),
        Popup("Pre-Processing", {Item(ID_COLOUR_TO_GREY, "&ColortoGrey"), Item(ID_ROBERT_OPERATOR, "&Robert operator"),
                                 Item(ID_CONVOLUTION, "&Convolution"), Item(ID_MEDIAN_FILTER, "&Median Filter"),
                                 Item(ID_NE_AVERAGING, "&Ne Averaging"), Item(ID_LOW_PASS, "&Low Pass Filter"),
                                 Item(ID_HIGH_PASS, "High Pass Filter"), Item(ID_INVERT_COLOURS, "Invert &Colors"),
                                 Item(ID_EROSION, "&Erosion"), Item(ID_DILATION, "&Dilation"),
                                 Item(ID_ZOOM, "&Zoom image"), Item(ID_EDGE_LINKING, "Edge Linking"),
                                 Popup("Fliping", {Item(ID_FLIP_HORIZONTALLY, "Horizontally"),
                                                   Item(ID_FLIP_VERTICALLY, "Vertically")})}),
        Popup("&Genetic Optimisation", {Item(ID_GENETIC, "&Gene")}),
        Popup("&Segmentation", {Item(ID_WATERSHED, "&Watershed"), Item(ID_REGION_GROW, "&Regiongrow"),
                                Item(ID_SPLIT_MERGE, "SplitandMerge")}),
        Popup("&Help", {Item(ID_APP_ABOUT, "&About VESTRAKO"), Item(ID_HELP_FINDER, "&Help Contents")}),
    };
    return menu;
}

const CMenuItem& FormulaMenu()
{
    static const CMenuItem menu = Popup("", {Item(ID_DIFFERENCE_AND, "Difference-&AND"),
                                             Item(ID_DIFFERENCE_OR, "Difference-&OR"), Item(ID_SUMMATION, "&Summation")});
    return menu;
}

const CMenuItem& ResolutionMenu()
{
    static const CMenuItem menu = Popup("RES", {Item(ID_RESOLUTION_LOW, "&Low"), Item(ID_RESOLUTION_MEDIUM, "&Medium"),
                                                Item(ID_RESOLUTION_HIGH, "&High")});
    return menu;
}

std::string MenuTextOf(int nId)
{
    const CMenuItem* item = Find(MainMenu(), nId);
    return item ? item->strText : std::string();
}

namespace {
std::string Plain(const std::string& strText)
{
    std::string plain;
    // With no tab, find() gives npos and substr() keeps the whole text. "Save &Result
    // As...\tCtrl+Shift+S" becomes "Save Result As...".
    for (char c : strText.substr(0, strText.find('\t')))
        if (c != '&')
            plain += c;
    return plain;
}

// Same search as Find(), but the path is put together while the recursion unwinds: for
// ID_FLIP_VERTICALLY the innermost call sets "Vertically", its caller makes "Fliping >
// Vertically", and the outermost "Pre-Processing > Fliping > Vertically". strPath is written only
// on success.
bool FindPath(const std::vector<CMenuItem>& items, int nId, std::string& strPath)
{
    for (const auto& item : items) {
        if (item.nId == nId && nId != 0) {
            strPath = Plain(item.strText);
            return true;
        }
        std::string inner;
        if (FindPath(item.children, nId, inner)) {
            // Each level is stripped before joining, so a popup's own hint drops out too: "&Output
            // type\tShift+C" adds "Output type".
            strPath = Plain(item.strText) + " > " + inner;
            return true;
        }
    }
    return false;
}
} // namespace

// An unknown id needs no test here: Plain() of an empty string is empty.
std::string PlainMenuTextOf(int nId) { return Plain(MenuTextOf(nId)); }

std::string MenuPathOf(int nId)
{
    std::string path;
    return FindPath(MainMenu(), nId, path) ? path : std::string();
}
