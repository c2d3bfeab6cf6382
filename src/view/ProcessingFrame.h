#pragma once
// The processing frame every image command follows, written once: the guard, the source raster
// painted from the document, the result raster, the progress control, the border and "Ready".
// The GUI adds only the wait cursor and the repaint; the CLI calls the same frame.
#include "dib/CorvalaDoc.h"
#include "view/CommandTable.h"

#include <functional>
#include <string>

// 0 when the width is positive; otherwise warns "Please open any  .bmp file and then run this
// function." and returns 1.
int CheckImageLoaded(int nWidth);

// The document image's width and (positive) height, 0 x 0 without an image.
void GetImageSize(const CCorvalaDoc& doc, int& nWidth, int& nHeight);

// Creates `source` at the image's size and paints the image into it, unscaled, at the top left.
bool PaintDocument(const CCorvalaDoc& doc, CRaster& source);

// The progress control of a w x h image: range 0..max(w, h) (a 16-bit upper bound), step range / w.
struct CProgressRange {
    int nUpper = 0;
    int nStep = 0;
};
CProgressRange ProgressRangeFor(int nWidth, int nHeight);

enum class EFrameResult {
    Done,      // the result raster holds the command's picture
    NoImage,   // the guard warned; nothing changed
    Cancelled, // the command's dialog ended it; nothing changed
    Refused,   // the command (or its memory) refused, the user was told why; the result is empty
    Interrupted, // the user cancelled the running command; the result is empty
};

struct CFrameOutcome {
    EFrameResult eResult = EFrameResult::Done;
    std::string strMessage;
};

// Called after the guard, before anything is allocated: shows the command's dialog and fills params.
// Returns false to end the command.
using AskParamsFn = std::function<bool(CCommandParams& params, int nWidth, int nHeight)>;

// Runs a raster command of the table (not a histogram) on the document's image. `nExtraHeight` is the
// view's m_nExtraHeight, `result` its result raster.
CFrameOutcome RunImageCommand(const CCommandInfo& command, const CCorvalaDoc& doc, CCommandParams params,
                              CProgress& progress, CRaster& result, int& nExtraHeight,
                              const AskParamsFn& askParams = {});

// The message a refused command shows, with its caption and icon.
void ShowCommandRefusal(const std::string& strMessage);
