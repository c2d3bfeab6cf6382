#pragma once
// Opening an image and running a command on it, shared by the CLI's verbs and the Python module, so
// that both give the picture the view would show.
#include "command/ProcessingFrame.h"
#include "dib/CorvalaDoc.h"

#include <string>

// Opens the file and paints it into `source`. kExitOk, kExitBadInput (the document told the user
// why) or kExitRefused (not enough memory to decode it, the user was told so).
int OpenAndPaint(const std::string& strInput, CRaster& source);

// Runs the command on the document's image as a freshly opened view does (m_nExtraHeight 0). When
// the outcome is Done, the top nShownRows rows of `result` are the picture shown: the image's height
// plus the rows the command shows below it.
CFrameOutcome RunForShownPicture(const CCommandInfo& command, const CCorvalaDoc& doc, const CCommandParams& params,
                                 CProgress& progress, CRaster& result, int& nShownRows);
