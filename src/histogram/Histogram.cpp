#include "histogram/Histogram.h"

// Placeholder until the histogram window lands.
CHistogramDlg::CHistogramDlg(QWidget* pParent) : QDialog(pParent) { setWindowTitle("Dialog"); }
CHistogramDlg::~CHistogramDlg() = default;
