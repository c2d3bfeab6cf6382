#pragma once
// View > Histogram Panel: a dock beside the picture with the red, green, blue and luminance
// histograms of the image (filled) and of the result (an outline) at once, axes with ticks, a
// linear or log count axis, and the statistics of each. It counts every pixel; large pictures are
// counted on a thread of the panel's own, so the window keeps answering.
#include "view/HistogramPanelData.h"

#include <QDockWidget>
#include <QTimer>

#include <atomic>
#include <memory>
#include <optional>
#include <thread>

class CCorvalaView;
class QCheckBox;
class QLabel;
class CHistogramGraph;

class CHistogramPanel : public QDockWidget {
    Q_OBJECT
public:
    explicit CHistogramPanel(CCorvalaView& view, QWidget* pParent = nullptr);
    ~CHistogramPanel() override;

    // Counts again when the image or the result changed since the last count.
    void Refresh();
    bool IsCounting() const { return m_pCounting != nullptr; }
    const std::optional<CPanelHistograms>& ImageCounts() const { return m_image; }
    const std::optional<CPanelHistograms>& ResultCounts() const { return m_result; }
    bool IsLog() const;
    void SetLog(bool bLog);
    QString StatisticsText() const;

private:
    struct CCounting;
    void Take();
    void ShowStatistics();

    CCorvalaView& m_view;
    CHistogramGraph* m_pGraph = nullptr;
    QCheckBox* m_pLog = nullptr;
    QLabel* m_pStatistics = nullptr;
    std::optional<CPanelHistograms> m_image;
    std::optional<CPanelHistograms> m_result;
    int m_nDocumentSerial = -1;
    int m_nResultSerial = -1;
    bool m_bAgain = false; // a change came while counting
    std::unique_ptr<CCounting> m_pCounting;
    QTimer m_poll;
    friend class CHistogramGraph;
};
