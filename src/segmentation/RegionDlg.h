#pragma once
// CRegionDlg, "Seed Pixels": the seed of region growing.
#include "command/CommandTypes.h"

#include <QDialog>
#include <QPoint>

#include <optional>

class QLineEdit;
class QPushButton;

class CRegionDlg : public QDialog {
    Q_OBJECT
public:
    explicit CRegionDlg(QWidget* pParent = nullptr);
    ~CRegionDlg() override;

    // Edits to members (bSaveAndValidate) or members to edits; false when an edit holds no integer.
    virtual bool DoDataExchange(bool bSaveAndValidate);
    // Shows the members (1 and 1), then sets both to 0: Cancel leaves the seed (0, 0).
    virtual void OnInitDialog();
    // Reads the edits and closes the dialog; a text that is no integer keeps it open.
    virtual void OnOK();
    // Puts the pixel last clicked on the view into the edits.
    void OnLastClicked();

    int m_nXseed = 1;
    int m_nYseed = 1;

    QLineEdit* m_pEditXseed = nullptr;
    QLineEdit* m_pEditYseed = nullptr;
    QPushButton* m_pLastClicked = nullptr; // greyed until a pixel has been clicked
};

// The image pixel the user last clicked on the view, which the dialog's button fills in; nullopt
// when there is none (a new document forgets it).
void RememberClickedPixel(std::optional<QPoint> pixel);
std::optional<QPoint> RememberedClickedPixel();

// Asks for a seed of a w x h image until one passes the seed tests (each rejection shows its
// message, then the dialog again) and puts it into params. Returns false when the user cancels.
bool AskSeedPixel(CCommandParams& params, int nWidth, int nHeight);
