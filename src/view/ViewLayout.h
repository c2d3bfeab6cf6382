#pragma once
// Where the view draws the image and the result, and which image pixel a device pixel shows. All in
// device pixels: at 100 % one image pixel is one device pixel, whatever the display's scale.
// Qt-free, so that the rule can be tested through tables.
#include <cstdint>
#include <optional>
#include <string>

// A zoom factor as a fraction, so that device and image coordinates map exactly.
struct CZoom {
    std::int64_t nNum = 1;
    std::int64_t nDen = 1;
};
bool operator==(const CZoom& a, const CZoom& b);
bool operator<(const CZoom& a, const CZoom& b);

inline constexpr CZoom kZoomMin{1, 16};
inline constexpr CZoom kZoomMax{32, 1};
inline constexpr CZoom kZoomActual{1, 1};

// The next step of 1/16, 1/12, 1/8, 1/6, 1/4, 1/3, 1/2, 2/3, 1, 3/2, 2, 3, 4, 6, 8, 12, 16, 24, 32 above
// (below) the zoom, which need not be a step itself; the end step stays.
CZoom ZoomIn(CZoom zoom);
CZoom ZoomOut(CZoom zoom);
// Whole percentages, one decimal below 10 %: "25 %", "33 %", "6.3 %", "3200 %".
std::string ZoomText(CZoom zoom);

// Device pixels that show n image pixels (at least 1 for a positive n). Rounded down, so that every
// device pixel of a pane shows a pixel of the picture.
int ScaledLength(int n, CZoom zoom);
// The image pixel shown by device pixel d of a pane (d >= 0).
int ImageCoordinate(std::int64_t d, CZoom zoom);
// The device pixel under a widget coordinate at the display's scale.
std::int64_t DevicePixel(double dLogical, double dDevicePixelRatio);

enum class EPlacement {
    ImageOnly, // no result
    Beside,    // the result right of the image
    Below,     // the result under the image
    Over,      // the result drawn over the image at the top left
};

struct CPaneRect {
    int x = 0, y = 0, cx = 0, cy = 0;
    bool Contains(std::int64_t px, std::int64_t py) const { return px >= x && py >= y && px < x + cx && py < y + cy; }
};

// What the view shows: the image is w x h pixels, the result w x nResultRows (0 without a result).
struct CViewContent {
    int nWidth = 0;
    int nHeight = 0;
    int nResultRows = 0;
    bool bResultOver = false; // the old placement: over the image unless 2 x width < the view's width
};

struct CViewLayout {
    EPlacement ePlacement = EPlacement::ImageOnly;
    CPaneRect image;
    CPaneRect result;
    int nContentWidth = 0;
    int nContentHeight = 0;
};

// Beside when both panes fit the view's width at this zoom, below otherwise; never over unless asked.
CViewLayout LayoutPanes(const CViewContent& content, CZoom zoom, int nViewWidth);

// The zoom (within 1/16..32) that shows everything in the view, side by side or one above the other,
// whichever is larger. 1 for an empty content or view.
CZoom FitZoom(const CViewContent& content, int nViewWidth, int nViewHeight);

// The image pixel under a device point, and whether it lies on the result pane (which maps to the same
// image coordinates; y may reach into the result's extra rows there).
struct CPanePixel {
    int x = 0;
    int y = 0;
    bool bOnResult = false;
};
std::optional<CPanePixel> PixelAt(const CViewLayout& layout, const CViewContent& content, CZoom zoom,
                                  std::int64_t nDeviceX, std::int64_t nDeviceY);
