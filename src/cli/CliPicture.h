#pragma once
// Running a command of the table the way the CLI does, shared by its verbs and the Python module, so
// that both give the picture the view would show.
#include "dib/CorvalaDoc.h"
#include "view/ProcessingFrame.h"

// Runs the command on the document's image as a freshly opened view does (m_nExtraHeight 0). When
// the outcome is Done, the top nShownRows rows of `result` are the picture shown: the image's height
// plus the rows the command shows below it.
CFrameOutcome RunForShownPicture(const CCommandInfo& command, const CCorvalaDoc& doc, const CCommandParams& params,
                                 CProgress& progress, CRaster& result, int& nShownRows);
