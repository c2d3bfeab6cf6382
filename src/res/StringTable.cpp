/*
 * Keeps the program's fixed texts in one map from id to string and hands them out whole or in
 * parts. LoadString() does the lookup, and PromptOf() and TooltipOf() each call it and cut the
 * result at the first newline: the text before it is the prompt, the text after it the tooltip.
 * The map is built on the first lookup and not changed afterwards. An id without an entry gives an
 * empty string from all three rather than an error.
 */
#include "res/StringTable.h"

#include "res/Resource.h"

#include <map>

namespace {
// A function-local static, so the map exists by the time a lookup needs it, even one made while
// other globals are still being initialised. C++ runs the construction once even if several
// threads arrive together.
const std::map<int, std::string>& Table()
{
    // Plain numbers and constants from Resource.h share one key space. std::map keeps a single
    // entry per key, so an id listed twice would silently lose one of its texts; check a new
    // number against the constants. Entries without a newline, such as 32776, have a prompt and no
    // tooltip. Entry 128 has several newlines, and only the first one splits it: PromptOf(128) is
    // "Corvala" and TooltipOf(128) is all the rest, further newlines included.
    static const std::map<int, std::string> table = {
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
        {ID_VIEW_ZOOM_IN, "Shows the image and the result larger\nZoom In"},
        {ID_VIEW_ZOOM_OUT, "Shows the image and the result smaller\nZoom Out"},
        {ID_VIEW_ACTUAL_SIZE, "Shows one image pixel per screen pixel\nActual Size"},
        {ID_VIEW_FIT_TO_WINDOW, "Shows the image and the result whole, as large as the window allows\nFit to Window"},
        {ID_VIEW_RESULT_OVER_IMAGE, "Draws the result over the image unless both fit side by side\nResult Over Image"},
        {ID_EDIT_USE_RESULT, "Makes the result the image, so that the next command runs on it\nUse Result as Image"},
        {ID_EDIT_COPY_COMMAND_LINE, "Copies a command line that makes the shown result again\nCopy Command Line"},
        {ID_EDIT_COPY_PYTHON, "Copies Python code that makes the shown result again\nCopy Python"},
        {ID_FILE_SAVE_RECIPE, "Saves the steps that made the shown result as a recipe\nSave Recipe"},
        {ID_FILE_APPLY_RECIPE, "Runs the steps of a recipe on the image, each one undoable\nApply Recipe"},
        {ID_EDIT_REPEAT_LAST, "Runs the last command again with the same settings\nRepeat Last Command"},
        {ID_VIEW_HISTORY, "Shows or hides the steps that made the image\nHistory"},
        {ID_EDIT_RANDOM_SEED, "Sets the random seed of prototyping, or a new one from the clock\nRandom Seed"},
        {AFX_IDS_APP_TITLE, "Corvala"},
        {AFX_IDS_IDLEMESSAGE, "Ready"},
        {ID_INDICATOR_AUTHOR, "Corvala by Halvorsk"},
        // The framework's standard prompts.
        {ID_FILE_NEW, "Create a new document\nNew"},
        {ID_FILE_OPEN, "Open an existing document\nOpen"},
        {ID_FILE_CLOSE, "Close the active document\nClose"},
        {ID_FILE_SAVE, "Save the active document\nSave"},
        {ID_FILE_SAVE_AS, "Save the result picture as BMP, PNG, TIFF, JPEG or WebP\nSave Result As"},
        {ID_FILE_SAVE_IMAGE_AS, "Save the open image as BMP, PNG, TIFF, JPEG or WebP\nSave Image As"},
        {ID_FILE_PAGE_SETUP, "Change the printing options\nPage Setup"},
        {ID_FILE_PRINT_SETUP, "Change the printer and printing options\nPrint Setup"},
        {ID_FILE_PRINT, "Print the active document\nPrint"},
        {57609, "Display full pages\nPrint Preview"},
        {57616, "Open this document"}, {57617, "Open this document"}, {57618, "Open this document"},
        {57619, "Open this document"}, {57620, "Open this document"}, {57621, "Open this document"},
        {57622, "Open this document"}, {57623, "Open this document"}, {57624, "Open this document"},
        {57625, "Open this document"}, {57626, "Open this document"}, {57627, "Open this document"},
        {57628, "Open this document"}, {57629, "Open this document"}, {57630, "Open this document"},
        {57631, "Open this document"},
        {57632, "Erase the selection\nErase"},
        {57633, "Erase everything\nErase All"},
        {ID_EDIT_COPY, "Copy the selection and put it on the Clipboard\nCopy"},
        {ID_EDIT_CUT, "Cut the selection and put it on the Clipboard\nCut"},
        {57636, "Find the specified text\nFind"},
        {ID_EDIT_PASTE, "Insert Clipboard contents\nPaste"},
        {57640, "Repeat the last action\nRepeat"},
        {57641, "Replace specific text with different text\nReplace"},
        {57642, "Select the entire document\nSelect All"},
        {ID_EDIT_UNDO, "Undo the last action\nUndo"},
        {57644, "Redo the previously undone action\nRedo"},
        {57653, "Split the active window into panes\nSplit"},
        {ID_APP_ABOUT, "Display program information, version number and copyright\nAbout"},
        {ID_APP_EXIT, "Quit the application; prompts to save documents\nExit"},
        {ID_NEXT_PANE, "Switch to the next window pane\nNext Pane"},
        {ID_PREV_PANE, "Switch back to the previous window pane\nPrevious Pane"},
        {59136, "EXT"}, {59138, "NUM"}, {59139, "SCRL"}, {59140, "OVR"}, {59141, "REC"},
        {ID_VIEW_TOOLBAR, "Show or hide the toolbar\nToggle ToolBar"},
        {ID_VIEW_STATUS_BAR, "Show or hide the status bar\nToggle StatusBar"},
    };
    return table;
}
} // namespace

std::string LoadString(int nId)
{
    // Uses find() rather than operator[], which would insert a missing id and does not compile on
    // a const map.
    const auto it = Table().find(nId);
    // No entry is itself empty, so an empty result does mean that the id is absent.
    return it == Table().end() ? std::string() : it->second;
}

std::string PromptOf(int nId)
{
    const std::string s = LoadString(nId);
    // Without a newline find() gives npos, and substr(0, npos) is the whole string:
    // AFX_IDS_IDLEMESSAGE yields "Ready". For ID_VIEW_ZOOM_IN the cut leaves "Shows the image and
    // the result larger".
    return s.substr(0, s.find('\n'));
}

std::string TooltipOf(int nId)
{
    const std::string s = LoadString(nId);
    const auto pos = s.find('\n');
    // The npos test matters: npos + 1 wraps to 0, and substr(0) would return the whole prompt as
    // its own tooltip. A newline at the very end would give an empty tooltip, since substr()
    // accepts a position equal to the length.
    return pos == std::string::npos ? std::string() : s.substr(pos + 1);
}
