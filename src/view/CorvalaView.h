#pragma once
// CCorvalaView, the only view: shows the image at the top left and the last result beside it (or over
// it when the window is too narrow), reports the pixel under the mouse, and runs every image command
// through the processing frame. It owns the result raster and the settings the commands read.
#include "platform/Raster.h"
#include "res/Resource.h"
#include "command/ViewSettings.h"

#include <QCursor>
#include <QImage>
#include <QWidget>

#include <functional>
#include <optional>
#include <unordered_map>

class CCommandWorker;
class CCorvalaDoc;
class CEditToolBar;
class CMainFrame;
struct CCommandInfo;
struct CCommandRun;

class CCorvalaView : public QWidget {
    Q_OBJECT
public:
    explicit CCorvalaView(CCorvalaDoc& doc, QWidget* pParent = nullptr);
    ~CCorvalaView() override;

    CCorvalaDoc* GetDocument() const { return &m_doc; }
    void GetImageSize(int& nWidth, int& nHeight) const;
    // The frame that holds the view, or nullptr when the view stands alone.
    CMainFrame* GetMainFrame() const;

    // Paints the client area of the given size: white, the image unscaled at the top left, and the
    // result's top w x (h + m_nExtraHeight) beside the image when 2 x w < the visible width, else over it.
    void OnDraw(QPainter& dc, const QSize& client) const;
    static bool ResultBesideImage(int nImageWidth, int nVisibleWidth) { return 2 * nImageWidth < nVisibleWidth; }
    QPoint ResultOrigin() const;
    // The width the placement rule uses: the scroll area's viewport, or the view's own width.
    int VisibleWidth() const;

    // A new or newly opened document: drops the result and shows the new image.
    void OnInitialUpdate();
    // The document's image changed in place (or may have): shows it again, keeps the result.
    void OnUpdate();

    // The command map: runs the handler of the id; false when the view has none.
    bool OnCommand(int nId);
    bool HasCommandHandler(int nId) const;
    // The update rule of the id: whether it is marked; nullopt when it has no rule.
    std::optional<bool> CommandCheckState(int nId) const;

    // Runs any row of the command table through the processing frame. Raster commands do their work on
    // the command worker; the result comes in when it ends.
    void RunCommand(int nId);
    void RunRasterCommand(const CCommandInfo& command);
    CCommandWorker& CommandWorker();
    bool IsCommandRunning() const;
    // Asks the running command to stop; the image and the previous result stay.
    void CancelCommand();
    // m_bmpResult was replaced: shows it (the view keeps a converted copy for painting).
    void ResultChanged();

    void OnProperties();
    void OnEditCopy();
    void OnFilePrint();
    void OnFileSave();
    // The result, or the document's image, in the format the name or the dialog's filter picks.
    void OnFileSaveResultAs();
    void OnFileSaveImageAs();

    void OnEdgeDetect() { RunCommand(ID_EDGE_DETECT); }
    void OnPrototyping() { RunCommand(ID_PROTOTYPING); }
    void OnHistogramRed() { RunCommand(ID_HISTOGRAM_RED); }
    void OnHistogramGreen() { RunCommand(ID_HISTOGRAM_GREEN); }
    void OnHistogramBlue() { RunCommand(ID_HISTOGRAM_BLUE); }
    void OnHistogramRgb() { RunCommand(ID_HISTOGRAM_RGB); }
    void OnColourToGrey() { RunCommand(ID_COLOUR_TO_GREY); }
    void OnRobertOperator() { RunCommand(ID_ROBERT_OPERATOR); }
    void OnConvolution() { RunCommand(ID_CONVOLUTION); }
    void OnMedianFilter() { RunCommand(ID_MEDIAN_FILTER); }
    void OnNeAveraging() { RunCommand(ID_NE_AVERAGING); }
    void OnLowPassFilter() { RunCommand(ID_LOW_PASS); }
    void OnHighPassFilter() { RunCommand(ID_HIGH_PASS); }
    void OnInvertColours() { RunCommand(ID_INVERT_COLOURS); }
    void OnErosion() { RunCommand(ID_EROSION); }
    void OnDilation() { RunCommand(ID_DILATION); }
    void OnZoomImage() { RunCommand(ID_ZOOM); }
    void OnEdgeLinking() { RunCommand(ID_EDGE_LINKING); }
    void OnFlipHorizontally() { RunCommand(ID_FLIP_HORIZONTALLY); }
    void OnFlipVertically() { RunCommand(ID_FLIP_VERTICALLY); }
    void OnGenetic() { RunCommand(ID_GENETIC); }
    void OnWatershed() { RunCommand(ID_WATERSHED); }
    void OnRegionGrow() { RunCommand(ID_REGION_GROW); }
    void OnSplitAndMerge() { RunCommand(ID_SPLIT_MERGE); }

    // Edge-detection and resolution settings.
    void OnOutputType();
    void OnMonochrome();
    void OnColour();
    void OnFormulaType();
    void OnDifferenceAnd();
    void OnDifferenceOr();
    void OnSummation();
    void OnInverse();
    void OnMask();
    void OnResolution(int nId);
    void OnPrototypingResolution();
    // Drops the menu below the toolbar's button `nId`, its item nDefaultItem (by position, -1 for none)
    // drawn as the default; the chosen command comes back to the view.
    void ShowDropDownMenu(CEditToolBar* pToolBar, int nId, int nMenuId, int nDefaultItem);

    int m_nExtraHeight = 0;
    CViewSettings m_settings;
    CRaster m_bmpResult;
    QCursor m_hCursor;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* pEvent) override;
    void mouseMoveEvent(QMouseEvent* pEvent) override;
    void mousePressEvent(QMouseEvent* pEvent) override;

private:
    void SavePictureAs(const CRaster& picture, int nRows, const QString& strTitle);
    void BuildCommandMap();
    void BuildSettingsCommands();
    void RunHistogram(const CCommandInfo& command);
    void TakeCommandResult(CCommandRun& run, int nExtraHeight);
    void UpdateLayout();
    QSize ContentSize() const;

    CCorvalaDoc& m_doc;
    int m_nImageWidth = 0;
    int m_nImageHeight = 0;
    QImage m_imgDocument;   // the image as painted, decoded once per document change
    QImage m_imgResult;     // m_bmpResult as shown, converted once per command
    std::unordered_map<int, std::function<void()>> m_commandMap;
    std::unordered_map<int, std::function<bool()>> m_checkRules;
    CCommandWorker* m_pWorker = nullptr; // a child, made on first use
};
