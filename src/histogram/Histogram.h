#pragma once
// CHistogramDlg, the modal histogram window: draws HistogramCounts(HistogramKind()) on every paint.
#include <QDialog>

class CHistogramDlg : public QDialog {
    Q_OBJECT
public:
    explicit CHistogramDlg(QWidget* pParent = nullptr);
    ~CHistogramDlg() override;
};
