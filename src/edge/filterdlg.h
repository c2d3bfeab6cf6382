#pragma once
// CFilterDlg, the "Mask Settings" dialog (dialog 131): nine coefficient boxes in a 3 x 3 grid and the
// list of predefined operators. It always opens on "Laplacian Approximation"; the caller copies
// m_fMask whichever button closed it.
#include <QDialog>

class QComboBox;
class QLineEdit;

class CFilterDlg : public QDialog {
    Q_OBJECT
public:
    explicit CFilterDlg(QWidget* pParent = nullptr);
    ~CFilterDlg() override;

    float m_fMask[9] = {}; // entry i is edit box 1000 + i, row by row

    // The dialog's handlers. OnInitDialog runs once, just before the dialog is first shown (exec() or
    // show()); accept() (OK, Enter) goes through OnOK.
    void OnInitDialog();
    bool DoDataExchange(bool bSaveAndValidate);
    void OnSelectOperator();
    void OnOK();

    void setVisible(bool bVisible) override;
    void accept() override;

private:
    QComboBox* m_cbOperator = nullptr; // control 1009
    QLineEdit* m_pEdit[9] = {};        // controls 1000..1008
    bool m_bInitialised = false;
};
