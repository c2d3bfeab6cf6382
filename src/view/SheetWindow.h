#pragma once
// The contact sheet of a settings sweep in a window of its own: every run's picture as a tile with
// its label, zoomed together (Ctrl+wheel, Fit, Actual Size), the value under the pointer per tile,
// a click making that run's picture the view's result, and File > Export Sheet....
#include "command/Sweep.h"
#include "command/SweepSheet.h"

#include <QImage>
#include <QWidget>

#include <functional>
#include <string>
#include <vector>

class QLabel;
class QScrollArea;
class CSheetCanvas;

class CSheetWindow : public QWidget {
    Q_OBJECT
public:
    // bWholeImage: the pictures are of the whole image (not of a selection).
    CSheetWindow(CSweepRequest request, std::vector<CSweepRun> runs, CSweepResults results, bool bWholeImage,
                 QWidget* pParent = nullptr);
    ~CSheetWindow() override;

    // Called with the run's index when a tile is clicked.
    void SetTileChosen(std::function<void(std::size_t nRun)> chosen) { m_chosen = std::move(chosen); }
    // Where Export Sheet... starts: the image's folder, rather than the home folder.
    void SetExportFolder(QString folder) { m_exportFolder = std::move(folder); }
    const CSheetLayout& Layout() const { return m_layout; }
    const std::vector<CSweepRun>& Runs() const { return m_runs; }
    const CSweepResults& Results() const { return m_results; }
    bool IsWholeImage() const { return m_bWholeImage; }
    double Zoom() const { return m_dZoom; }
    void SetZoom(double dZoom);
    void FitToWindow();
    // The readout for a point of the canvas (its own coordinates): "" outside the tiles.
    std::string ReadoutAt(QPointF point) const;
    // Clicks the tile under a canvas point, as the mouse does.
    void ClickAt(QPointF point);
    QWidget* Canvas() const;
    // Writes the sheet (with labels) as PNG; and, with a folder, each run's picture into it.
    bool ExportSheet(const std::string& strPath, std::string& strError) const;
    bool ExportTiles(const std::string& strFolder, std::string& strError) const;
    void OnExportSheet();
    QString StatusText() const;

private:
    friend class CSheetCanvas;
    void ShowReadout(QPointF point);

    CSweepRequest m_request;
    std::vector<CSweepRun> m_runs;
    CSweepResults m_results;
    bool m_bWholeImage = true;
    QString m_exportFolder;
    CRaster m_sheet;
    QImage m_image;
    CSheetLayout m_layout;
    double m_dZoom = 1.0;
    int m_nWheelDelta = 0;
    CSheetCanvas* m_pCanvas = nullptr;
    QScrollArea* m_pScrollArea = nullptr;
    QLabel* m_pStatus = nullptr;
    std::function<void(std::size_t)> m_chosen;
};
