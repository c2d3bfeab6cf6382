#pragma once
// CGeneticDlg, "Genetic algorithm settings": the five numbers of one run.
#include "view/CommandTypes.h"

#include <QDialog>

class CGeneticDlg : public QDialog {
    Q_OBJECT
public:
    explicit CGeneticDlg(QWidget* pParent = nullptr);
    ~CGeneticDlg() override;

    int m_nCrossoverProb = 0;
    int m_nGenerationSize = 0;
    int m_nMutationProb = 0;
    int m_nGenerations = 0;
    int m_nThreshold = 0;
};

// Shows the dialog (through RunModal) for a w x h image and puts its values into params.genetic.
// Returns true: the command runs whichever button closed the dialog.
bool AskGeneticSettings(CCommandParams& params, int nWidth, int nHeight);
