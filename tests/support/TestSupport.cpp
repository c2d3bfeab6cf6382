/*
 * Builds the pictures the tests compare and captures what the program would have shown to a user.
 * The raster helpers return a finished raster by value, while the two recorders append to public
 * vectors that a test reads afterwards. A photo goes from a path lookup through a file read and an
 * optional palette to a painted raster, and a failed step gives an empty raster, not an error.
 */
#include "support/TestSupport.h"

#include "dib/Dib.h"
#include "dib/DibBlock.h"
#include "dib/Myfile.h"
#include "platform/File.h"

#include <filesystem>

CRaster MakeRaster(std::initializer_list<std::initializer_list<COLORREF>> rows)
{
    // The first row sets the width, so the other rows must be equally long. An empty list gives 0
    // x 0.
    CRaster raster;
    const int h = int(rows.size());
    const int w = h ? int(rows.begin()->size()) : 0;
    raster.Create(w, h);
    int y = 0;
    for (const auto& row : rows) {
        int x = 0;
        for (COLORREF c : row)
            raster.SetPixel(x++, y, c);
        ++y;
    }
    return raster;
}

CRaster MakeUniform(int nWidth, int nHeight, COLORREF c)
{
    CRaster raster;
    raster.Create(nWidth, nHeight);
    raster.FillSolidRect(0, 0, nWidth, nHeight, c);
    return raster;
}

void CRecordingProgress::ShowProgressPercent(float fPercent)
{
    percents.push_back(fPercent);
    texts.push_back(FormatProgressPercent(fPercent));
}
void CRecordingProgress::SetStatusPaneText(const std::string& strText) { texts.push_back(strText); }
void CRecordingProgress::CreateProgressControl(int upper, int step)
{
    ++nControlsCreated;
    nUpper = upper;
    nStep = step;
}
void CRecordingProgress::StepProgress() { ++nSteps; }
void CRecordingProgress::DestroyProgressControl() { ++nControlsDestroyed; }
void CRecordingProgress::SetIdleMessage(const std::string& strText)
{
    idleMessages.push_back(strText);
    texts.push_back(strText);
}

CMessageBoxRecorder::CMessageBoxRecorder()
{
    // The handler holds this, so the recorder must stay at its address while installed. Nested
    // recorders have to end in reverse order, since each puts back the handler it found.
    m_previous = SetMessageBoxHandler([this](const CMessageBoxRequest& request) {
        messages.push_back(request);
        return IDOK;
    });
}
CMessageBoxRecorder::~CMessageBoxRecorder() { SetMessageBoxHandler(m_previous); }

std::string TestDataPath(const std::string& strRelative)
{
    const std::filesystem::path path = std::filesystem::path(CORVALA_TESTDATA) / strRelative;
    return std::filesystem::exists(path) ? path.string() : std::string();
}

CRaster ReadPhoto(const std::string& strName)
{
    CRaster photo;
    const std::string strPath = TestDataPath("photos/" + strName);
    CFile file;
    if (strPath.empty() || !file.Open(strPath, CFile::modeRead))
        return photo;
    const CBlockOwner owner(ReadBmpFile(file));
    int w = 0, h = 0;
    DibImageSize(owner.Get(), w, h);
    CPalette palette;
    const bool bPalette = DibCreatePalette(owner.Get(), palette);
    const RECT rc{0, 0, w, h};
    // Source and target are the same rectangle, so pixels are copied 1:1.
    if (w > 0 && h > 0 && photo.Create(w, h))
        DibPaint(photo, rc, owner.Get(), rc, bPalette ? &palette : nullptr);
    return photo;
}
