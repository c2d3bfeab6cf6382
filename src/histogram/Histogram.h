#pragma once
// CHistogramDlg, the modal histogram window: draws HistogramCounts(HistogramKind()) on every paint.
#include "histogram/HistogramCounts.h"

#include <QDialog>

class QPainter;
class QRect;

// Draws the histogram window's client area onto any painter: the axes with the default black pen,
// the kind's line graph (baseline y = 230, value v at x = v + 10) and the summary line left of the
// OK button. `rcClient` is the client rectangle; lines end short of their end point, as the graph
// is joined point to point.
void PaintHistogram(QPainter& painter, const QRect& rcClient, char cKind, const CHistogramTable& counts);

// Height in pixels above the baseline of an entry with `nCount` when the largest entry is nLargest:
// count div (largest div 160), or count x 160 / largest when the largest is below 160.
int HistogramBarHeight(int nCount, int nLargest);

class CHistogramDlg : public QDialog {
    Q_OBJECT
public:
    explicit CHistogramDlg(QWidget* pParent = nullptr);
    ~CHistogramDlg() override;

protected:
    void paintEvent(QPaintEvent* pEvent) override;

private:
    void OnOK();
};
