#pragma once
// The processing frame every image command follows, written once: the guard, the source raster
// painted from the document, the result raster, the progress control, the border and "Ready".
// The GUI adds only the wait cursor and the repaint; the CLI calls the same frame.
#include "command/CommandTable.h"
#include "dib/CorvalaDoc.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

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
    Done,        // the result raster holds the command's picture
    NoImage,     // the guard warned; nothing changed
    Cancelled,   // the command's dialog ended it; nothing changed
    Refused,     // the command (or its memory) refused, the user was told why; the result is empty
    Interrupted, // the user stopped the running command; the previous result stays
};

struct CFrameOutcome {
    EFrameResult eResult = EFrameResult::Done;
    std::string strMessage;
};

// Called after the guard, before anything is allocated: shows the command's dialog and fills params.
// Returns false to end the command.
using AskParamsFn = std::function<bool(CCommandParams& params, int nWidth, int nHeight)>;

// A command that passed the guard and its dialog: everything its work reads besides the document.
struct CFrameJob {
    const CCommandInfo* pCommand = nullptr;
    CCommandParams params;
    int nWidth = 0;
    int nHeight = 0;
    // The document as PaintDocument paints it, when the caller keeps one (the view does); the work
    // paints its own otherwise. Shared, so that it outlives a document change during the run.
    std::shared_ptr<const CRaster> pSource;
};

// Frame preparation on the user-interface thread: sets nExtraHeight as the row says, runs the guard and
// the dialog. Returns Done with `job` filled when the work should run, else NoImage or Cancelled.
EFrameResult PrepareImageCommand(const CCommandInfo& command, const CCorvalaDoc& doc, CCommandParams params,
                                 int& nExtraHeight, const AskParamsFn& askParams, CFrameJob& job);

// The work, on any thread: paints the source (unless the job brings it), computes into `result` and
// draws the border. A `result` that already has the result's size is reused (cleared first unless the
// command writes it whole), any other is dropped for a new one. Shows no message and leaves "Ready" to FinishImageCommand; the document must
// not change while it runs.
CCommandStatus RunFrameWork(const CFrameJob& job, const CCorvalaDoc& doc, CProgress& progress, CRaster& result);
// The same for a job that brings its source at the image's size (an array the Python module was
// given): no document is needed.
CCommandStatus RunFrameWork(const CFrameJob& job, CProgress& progress, CRaster& result);
// The same through the command's labelled form (LabelledCommands.h, which it must have): `labels`
// gets the label plane its picture was painted from.
CCommandStatus RunLabelledFrameWork(const CFrameJob& job, CProgress& progress, CRaster& result,
                                    std::vector<std::int32_t>& labels);

// Frame ending on the user-interface thread, once the caller has taken the result (or dropped it for a
// refusal): the refusal's message box, or "Ready". Shows nothing for a cancelled run.
CFrameOutcome FinishImageCommand(const CCommandStatus& status, CProgress& progress);

// Runs a raster command of the table (not a histogram) on the document's image, all three steps on the
// calling thread. `nExtraHeight` is the view's m_nExtraHeight, `result` its result raster.
CFrameOutcome RunImageCommand(const CCommandInfo& command, const CCorvalaDoc& doc, CCommandParams params,
                              CProgress& progress, CRaster& result, int& nExtraHeight,
                              const AskParamsFn& askParams = {});

// The message a refused command shows, with its caption and icon.
void ShowCommandRefusal(const std::string& strMessage);
