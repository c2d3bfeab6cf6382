#pragma once
// CRegionDlg, "Seed Pixels": the seed of region growing.
#include "view/CommandTypes.h"

#include <QDialog>

class CRegionDlg : public QDialog {
    Q_OBJECT
public:
    explicit CRegionDlg(QWidget* pParent = nullptr);
    ~CRegionDlg() override;

    int m_nXseed = 1;
    int m_nYseed = 1;
};

// Asks for a seed of a w x h image until one passes the seed tests (each rejection shows its
// message, then the dialog again) and puts it into params. Returns false when the user cancels.
bool AskSeedPixel(CCommandParams& params, int nWidth, int nHeight);
