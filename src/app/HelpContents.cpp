// Help > Help Contents: the program's own help window, one page describing every menu command.
#include "app/AboutDlg.h"

#include <QDialog>
#include <QPointer>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace {
// The page is a raw string, so quotes and line breaks stand as they are, but the text must not
// contain a closing parenthesis directly followed by a double quote, which would end the literal.
// It is parsed as HTML: line breaks inside a paragraph become spaces, and a literal ampersand or
// less-than sign has to be written as an entity. The text is fixed and nothing here derives it
// from the menus or settings, so a changed command, shortcut or range has to be changed here by
// hand, in its own section and, for a shortcut, in the keyboard table as well.
const char* const kHelpPage = R"(
<h2>Corvala Help</h2>
<p>Corvala is a workbench for classic image-processing algorithms. Open one image (BMP, PNG, JPEG, TIFF,
WebP, GIF or PBM/PGM/PPM), colour or grey; every command reads the image and shows its result beside it, or below it when both do not fit side
by side, at the same zoom. The image changes only when you make a result the image (Use Result as Image),
which Undo takes back. While the mouse moves over the image or the result, the status bar shows the pixel
under it and its values in both; the status bar also names the command that made the result.</p>

<h3>File</h3>
<dl>
<dt><b>New</b> (Ctrl+N)</dt><dd>Closes the image and starts with an empty window.</dd>
<dt><b>Open...</b> (Ctrl+O)</dt><dd>Opens an image; its type is read from the file's content, not its name.</dd>
<dt><b>Save Result As...</b> (Ctrl+Shift+S)</dt><dd>Saves the result picture as BMP, PNG, TIFF, JPEG (quality 95)
or WebP (lossless), by the name's extension or the chosen file type.</dd>
<dt><b>Save Image As...</b></dt><dd>Saves the open image in one of those formats. The recent-file list below
reopens the last four images. The Save dialogs start in the folder last saved into and suggest a name:
NAME.COMMAND.png for a result, NAME.png for the image. After Save Image As the window is named by the new
file.</dd>
<dt><b>Save Recipe...</b></dt><dd>Saves the steps that made the shown result (the commands and the settings
they used, random seeds included) as a recipe, a .corvala.json file that corvala-cli recipe, batch --recipe
and Python's corvala.run_recipe run again, giving the same picture byte for byte.</dd>
<dt><b>Apply Recipe...</b></dt><dd>Runs a recipe's steps on the open image, with progress and Cancel; each step
becomes the image, so that Undo takes them back one by one. A recipe that names an unknown command or a
value out of range is refused with the reason before any work.</dd>
<dt><b>Properties</b></dt><dd>Shows the image's size in pixels, its type and its number of pixels.</dd>
<dt><b>Exit</b></dt><dd>Ends the program. Exit, New and Open ask "Save changes?" before a changed image is
lost: Save goes through Save Image As, Discard drops the changes, Cancel goes back.</dd>
</dl>

<h3>Edit</h3>
<dl>
<dt><b>Edge Detect</b></dt><dd>Marks every pixel whose weighted 3 x 3 neighbourhood (the mask) exceeds the
threshold, using the chosen formula and output type. The toolbar button runs it too.</dd>
<dt><b>Prototyping</b></dt><dd>Learns nine texture prototypes from random patches of the image by competitive
learning, then paints each tile of the image in the colour of the best-matching prototype. The prototypes
are drawn below the result.</dd>
<dt><b>Copy</b> (Ctrl+C, Ctrl+Insert)</dt><dd>Puts the last result on the clipboard, framed with a black border.
Clicking the right mouse button in the window does the same.</dd>
<dt><b>Output type</b>: Colour, Monochrome</dt><dd>Whether edge pixels keep the image's colour or are drawn in
one colour. The toolbar's Output Type button switches between the two.</dd>
<dt><b>Formula type</b>: Difference-AND, Difference-OR, Summation</dt><dd>How the three colour channels'
responses are combined into the edge decision. The toolbar's Formula type button drops the same list.</dd>
<dt><b>Inverse</b> (toolbar)</dt><dd>Switches between black edges on white and white edges on black.</dd>
<dt><b>Mask...</b></dt><dd>Opens the Mask Settings dialog: choose one of six operators (Laplacian, Laplacian
Approximation, Sobel Operator, Prewitt Operator, Krisch Edge Operator, Quick Operator) or type your own nine coefficients. OK takes the values in
the boxes; Cancel keeps the operator last chosen in the list.</dd>
<dt><b>Resolution</b>: Low, Medium, High</dt><dd>The tile size of Prototyping's classification: 15, 4 or 1
pixels.</dd>
<dt><b>Undo</b> (Ctrl+Z, Alt+Backspace), <b>Redo</b> (Ctrl+Y)</dt><dd>Bring back the image before (or after)
Use Result as Image, several steps deep as memory allows.</dd>
<dt><b>Use Result as Image</b></dt><dd>Makes the shown result (without Prototyping's extra rows) the image, so
that the next command runs on it. The title marks the image as changed.</dd>
<dt><b>Repeat Last Command</b> (Ctrl+R)</dt><dd>Runs the last command again with the same settings, without
its dialog; a random seed from the clock is drawn anew, a typed one is used again.</dd>
<dt><b>Cut</b></dt><dd>Not available.</dd>
<dt><b>Copy Command Line</b>, <b>Copy Python</b></dt><dd>Put on the clipboard a corvala-cli command line, or
Python code, that makes the shown result from the opened file again.</dd>
<dt><b>Random Seed...</b></dt><dd>The random seed of Prototyping: empty for a new one from the clock each run,
a number to repeat a run. The seed used is named in the History panel.</dd>
</dl>

<h3>View</h3>
<dl>
<dt><b>Tool Bar</b>, <b>Status bar</b></dt><dd>Show or hide the toolbar and the status bar.</dd>
<dt><b>Zoom In</b> (Ctrl++, Ctrl+=), <b>Zoom Out</b> (Ctrl+-)</dt><dd>Show the image and the result larger or
smaller, from 1/16 to 32 times; Ctrl with the mouse wheel zooms about the pointer. Enlarged pixels are drawn
as squares; reduced views are smoothed on screen only. The zoom shows in the status bar.</dd>
<dt><b>Actual Size</b> (Ctrl+1)</dt><dd>One image pixel on one screen pixel.</dd>
<dt><b>Fit to Window</b> (Ctrl+0)</dt><dd>The largest zoom that shows image and result whole, side by side or
one above the other. A newly opened image is shown at 100 % or as much smaller as it needs to fit.</dd>
<dt><b>Result Over Image</b></dt><dd>Draws the result over the image unless both fit side by side with room
to spare, as older versions did.</dd>
<dt><b>History</b></dt><dd>Shows or hides the History panel, which lists the opened file and every step since,
random seeds included; it shows by itself from the second step on. Clicking a line shows that step's image,
as Undo and Redo would; the later steps stay until a new step is made.</dd>
</dl>

<h3>Histogram</h3>
<dl>
<dt><b>Red</b>, <b>Green</b>, <b>Blue</b>, <b>RGB</b></dt><dd>Count the image's pixels by their red, green or blue
value, or by a combined brightness, and draw the 256 counts as a line graph in a window of their own.</dd>
</dl>

<h3>Pre-Processing</h3>
<dl>
<dt><b>ColortoGrey</b></dt><dd>Shows the image in shades of grey.</dd>
<dt><b>Robert operator</b></dt><dd>Roberts cross gradient: edges in black on white.</dd>
<dt><b>Convolution</b></dt><dd>Smooths each colour channel with a 3 x 3 binomial kernel.</dd>
<dt><b>Median Filter</b></dt><dd>Replaces each pixel by the neighbour of median brightness in its 3 x 3
neighbourhood; removes speckle noise and keeps edges.</dd>
<dt><b>Ne Averaging</b></dt><dd>Replaces each pixel by the mean colour of its 3 x 3 neighbourhood.</dd>
<dt><b>Low Pass Filter</b>, <b>High Pass Filter</b></dt><dd>Rank filters: each pixel takes the colour of a
neighbour chosen by ranking the neighbourhood's blue (low pass) or red (high pass) values.</dd>
<dt><b>Invert Colors</b></dt><dd>Shows the colour negative of the image.</dd>
<dt><b>Erosion</b> (Ctrl+E)</dt><dd>Treats the image as black shapes on white and shrinks the shapes.</dd>
<dt><b>Dilation</b></dt><dd>Treats the image as black shapes on white and grows the shapes.</dd>
<dt><b>Zoom image</b></dt><dd>Magnifies the upper left quarter of the image twice by repeating pixels.</dd>
<dt><b>Edge Linking</b></dt><dd>Shows the gradient of each smoothed colour channel: flat areas turn black and
edges light up in the colours that change across them.</dd>
<dt><b>Fliping</b>: Horizontally, Vertically</dt><dd>Mirror the image top to bottom or left to right.</dd>
</dl>

<h3>Genetic Optimisation</h3>
<dl>
<dt><b>Gene</b></dt><dd>Evolves edge maps of the image with a genetic algorithm, starting from the edge-detection
settings. A dialog asks for the population size, the number of generations, the crossover and mutation
probabilities, the threshold range and the random seed (empty: one from the clock). Use last values fills in
the previous run's values. The fittest edge map is shown black on white.</dd>
</dl>

<h3>Segmentation</h3>
<dl>
<dt><b>Watershed</b></dt><dd>Segments the image by a watershed on the gradient of each colour channel, merges
regions over ten levels and fills every region with its mean value.</dd>
<dt><b>Regiongrow</b></dt><dd>Asks for a seed pixel (the coordinates shown in the status bar) and grows one
region of similar colour from it, painted with the region's mean colour.</dd>
<dt><b>SplitandMerge</b></dt><dd>Splits the image into quadrants until each is uniform enough, merges
neighbouring regions of similar colour and fills every region with its mean colour.</dd>
</dl>

<h3>Help</h3>
<dl>
<dt><b>About VESTRAKO</b></dt><dd>Shows the program's title, version and credits.</dd>
<dt><b>Help Contents</b></dt><dd>Opens this window.</dd>
</dl>

<h3>Keyboard</h3>
<table cellspacing="0" cellpadding="3">
<tr><td><b>Ctrl+N</b></td><td>New</td></tr>
<tr><td><b>Ctrl+O</b></td><td>Open</td></tr>
<tr><td><b>Ctrl+S</b></td><td>Save the result picture as a 24-bit .bmp file</td></tr>
<tr><td><b>Ctrl+Shift+S</b></td><td>Save the result picture as BMP, PNG, TIFF, JPEG or WebP, by its extension</td></tr>
<tr><td><b>Ctrl+P</b></td><td>Print the window's picture (not Prototyping)</td></tr>
<tr><td><b>Ctrl+C</b>, <b>Ctrl+Insert</b></td><td>Copy the result</td></tr>
<tr><td><b>Ctrl+E</b></td><td>Erosion (not Edge Detect, whatever the Edit menu shows)</td></tr>
<tr><td><b>Ctrl+Z</b>, <b>Alt+Backspace</b>, <b>Ctrl+Y</b></td><td>Undo, Redo</td></tr>
<tr><td><b>Ctrl++</b>, <b>Ctrl+=</b>, <b>Ctrl+-</b></td><td>Zoom in, zoom out (also Ctrl with the mouse wheel)</td></tr>
<tr><td><b>Ctrl+1</b>, <b>Ctrl+0</b></td><td>Actual size, fit to window</td></tr>
<tr><td><b>Ctrl+R</b></td><td>Repeat the last command</td></tr>
</table>
<p>The other shortcuts shown beside menu items are hints only.</p>
)";

// Holds the one help window of the program. The pointer is returned by reference so that the
// caller can both test it and store a new window in it. A QPointer turns null by itself when its
// dialog is destroyed, for instance together with its parent, so the next call builds a new window
// instead of using a dangling pointer.
QPointer<QDialog>& HelpWindow()
{
    // Created null on the first call and kept until the program ends. It does not own the dialog,
    // so its own destruction deletes nothing.
    static QPointer<QDialog> pWindow;
    return pWindow;
}

// Builds the window without showing it. The dialog belongs to pParent, and the browser and layout
// belong to the dialog, so deleting the parent frees them all. With a null parent nothing here
// would delete the dialog.
QDialog* CreateHelpWindow(QWidget* pParent)
{
    // Qt::Window takes the place of the dialog window type that QDialog would choose by default.
    // The window is an ordinary top-level one, yet still a child of pParent as far as ownership
    // goes.
    auto* pWindow = new QDialog(pParent, Qt::Window);
    pWindow->setObjectName("helpWindow");
    pWindow->setWindowTitle("Corvala Help");
    // The rest of the program stays usable while the help is open, so a command can be tried while
    // reading about it.
    pWindow->setModal(false);
    // Leaves this window out of Qt's decision to quit when the last window closes: a help window
    // still open does not keep the program running.
    pWindow->setAttribute(Qt::WA_QuitOnClose, false);
    // A text browser is read-only and scrolls by itself, so a page longer than the window needs no
    // further code.
    auto* pBrowser = new QTextBrowser(pWindow);
    pBrowser->document()->setDocumentMargin(14);
    // Has to come before setHtml: Qt applies the default style sheet only to HTML set afterwards,
    // so with the two calls swapped the page would show without this spacing. The rules put room
    // below each command's description and above each section heading.
    pBrowser->document()->setDefaultStyleSheet("dd { margin-bottom: 5px; } h3 { margin-top: 14px; }");
    // The literal is converted to a QString, which reads it as UTF-8, so characters outside ASCII
    // have to be saved in that encoding.
    pBrowser->setHtml(kHelpPage);
    auto* pLayout = new QVBoxLayout(pWindow);
    // Without the layout's own margins the browser reaches the edges of the window, and the
    // document margin of 14 set above is the space left around the text.
    pLayout->setContentsMargins(0, 0, 0, 0);
    pLayout->addWidget(pBrowser);
    // Only a starting size. It is set when the window is built and not on each opening, so a size
    // the user has chosen lasts as long as the dialog exists.
    pWindow->resize(560, 640);
    return pWindow;
}
} // namespace

// Reuses the existing window if there is one. Closing the dialog only hides it, since it is not
// set to be deleted on close, so opening the help again brings back the same window with its page
// already loaded. pParent matters only in the call that builds the window; later calls with
// another parent do not move it.
void ShowHelpContents(QWidget* pParent)
{
    // Must stay a reference: with a copy, the new window would be stored in a local variable, and
    // each call would build another one.
    QPointer<QDialog>& pWindow = HelpWindow();
    if (!pWindow)
        pWindow = CreateHelpWindow(pParent);
    // Needed for a new window and for one that was closed; it changes nothing if the window is
    // already visible. The two calls after it serve the case where the help is open but lies
    // behind other windows: raise puts it on top, and activateWindow asks for the keyboard focus,
    // so that the scrolling keys work at once.
    pWindow->show();
    pWindow->raise();
    pWindow->activateWindow();
}
