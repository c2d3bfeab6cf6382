#pragma once
// How the view compares the image with the result in one pane (Toggle, Difference, Split) beside the
// two panes side by side, and the small texts that go with it. Qt-free, so that what shows where can
// be tested through tables.
#include "platform/Raster.h"
#include "view/ViewLayout.h"

#include <cstdint>
#include <optional>
#include <string>

enum class ECompareMode { SideBySide, Toggle, Difference, Split };

// What the one pane shows at image column x: the image or the result.
enum class EPaneSource { Image, Result, Difference };

struct CCompareState {
    ECompareMode eMode = ECompareMode::SideBySide;
    bool bToggleShowsResult = true; // Toggle: the result first, Space flips
    int nSplitX = 0;                // Split: image columns left of it show the image
};

// The content the layout places: in the one-pane modes the result shares the image's pane.
CViewContent CompareLayoutContent(const CViewContent& content, ECompareMode eMode);

// The picture under image column x of the one pane (Side by Side has two panes: the image).
EPaneSource PaneSourceAt(const CCompareState& state, int x, bool bHasResult);

// The divider kept inside the picture: 0..nWidth.
int ClampSplit(int nSplitX, int nWidth);
// The device column of the divider in a pane at this zoom.
int SplitDeviceX(const CPaneRect& pane, int nSplitX, CZoom zoom);

// The absolute difference per channel of the top nRows rows, each scaled so that the largest
// difference of all channels is white (255); nLargest is that difference (0 for equal pictures,
// which then stay black).
struct CDifferencePicture {
    CRaster picture;
    int nLargest = 0;
};
// Rows are those both pictures have; false when the memory for the picture is refused.
bool MakeDifference(const CRaster& image, const CRaster& result, int nRows, CDifferencePicture& out);
// "Difference: white = 37 (largest), black = 0" for the status bar.
std::string DifferenceScaleText(int nLargest);

// Where the result pane lies when none of it is visible: "result → right", "result ↓ below", ...;
// "" when some of it shows or there is no result. Rectangles in device pixels.
std::string ResultHint(const CPaneRect& result, const CPaneRect& visible);

// A typed zoom percentage ("150", "12.5 %", "800%") as a zoom within 1/16..32; nullopt for anything
// else. Tenths of a percent are kept.
std::optional<CZoom> ParseZoomPercent(const std::string& strText);
