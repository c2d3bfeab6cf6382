#pragma once
// CFilterDlg, the "Mask Settings" dialog: nine coefficient boxes and the operator list.
#include <QDialog>

class CFilterDlg : public QDialog {
    Q_OBJECT
public:
    explicit CFilterDlg(QWidget* pParent = nullptr);
    ~CFilterDlg() override;

    float m_fMask[9] = {};
};
