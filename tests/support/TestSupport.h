#pragma once
// Helpers shared by the tests: rasters from lists, a recording CProgress, recorded message boxes.
#include "platform/MessageBox.h"
#include "platform/Progress.h"
#include "platform/Raster.h"

#include <initializer_list>
#include <string>
#include <vector>

// A raster from rows of colours, top row first.
CRaster MakeRaster(std::initializer_list<std::initializer_list<COLORREF>> rows);
// A w x h raster filled with one colour.
CRaster MakeUniform(int nWidth, int nHeight, COLORREF c);

// Records every report, in order.
class CRecordingProgress : public CProgress {
public:
    void ShowProgressPercent(float fPercent) override;
    void SetStatusPaneText(const std::string& strText) override;
    void CreateProgressControl(int nUpper, int nStep) override;
    void StepProgress() override;
    void DestroyProgressControl() override;
    void SetIdleMessage(const std::string& strText) override;

    std::vector<float> percents;
    std::vector<std::string> texts; // every text shown in pane 0, percentages formatted, in order
    std::vector<std::string> idleMessages;
    int nControlsCreated = 0;
    int nControlsDestroyed = 0;
    int nUpper = 0;
    int nStep = 0;
    int nSteps = 0;
};

// Records message boxes while it lives and answers them with IDOK.
class CMessageBoxRecorder {
public:
    CMessageBoxRecorder();
    ~CMessageBoxRecorder();
    CMessageBoxRecorder(const CMessageBoxRecorder&) = delete;
    CMessageBoxRecorder& operator=(const CMessageBoxRecorder&) = delete;
    std::vector<CMessageBoxRequest> messages;

private:
    MessageBoxHandler m_previous;
};

// Path of a file under the shared test images, or "" when that folder is absent (tests then skip).
std::string TestDataPath(const std::string& strRelative);

// A photograph of the shared test images (photos/NAME) as a raster; empty when the folder is absent.
CRaster ReadPhoto(const std::string& strName);
