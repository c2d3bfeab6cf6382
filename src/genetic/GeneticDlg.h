#pragma once
// CGeneticDlg, "Genetic algorithm settings": the five numbers of one run.
#include "genetic/GeneticLimits.h"
#include "command/CommandTypes.h"

#include <QDialog>

class QGridLayout;
class QLineEdit;

class CGeneticDlg : public QDialog {
    Q_OBJECT
public:
    explicit CGeneticDlg(QWidget* pParent = nullptr);
    ~CGeneticDlg() override;

    // The image the run is for: OK refuses a population whose edge maps would not fit for it.
    void SetImageSize(int nWidth, int nHeight);
    CGeneticSettings Settings() const;

    int m_nCrossoverProb = 0;
    int m_nGenerationSize = 0;
    int m_nMutationProb = 0;
    int m_nGenerations = 0;
    int m_nThreshold = 0;

public slots:
    void accept() override; // OnOK
    void reject() override; // OnCancel

protected:
    bool DoDataExchange(bool bSaveAndValidate);
    void OnInitDialog();
    void OnOK();
    void OnCancel();

private:
    void SetSettings(const CGeneticSettings& settings);
    QLineEdit* EditOf(EGeneticField eField) const;
    QLineEdit* AddField(QGridLayout* pLayout, int nRow, const char* pszLabel, const char* pszName);

    QLineEdit* m_pCrossoverProb = nullptr;
    QLineEdit* m_pGenerationSize = nullptr;
    QLineEdit* m_pMutationProb = nullptr;
    QLineEdit* m_pGenerations = nullptr;
    QLineEdit* m_pThreshold = nullptr;
    int m_nImageWidth = 0;
    int m_nImageHeight = 0;
};

// Shows the dialog (through RunModal) for a w x h image and puts its values into params.genetic.
// Returns true: the command runs whichever button closed the dialog.
bool AskGeneticSettings(CCommandParams& params, int nWidth, int nHeight);
