#pragma once
// CGeneticDlg, "Genetic algorithm settings": the five numbers of one run.
#include "genetic/GeneticLimits.h"
#include "command/CommandTypes.h"

#include <QDialog>

#include <cstdint>
#include <optional>

class QGridLayout;
class QLineEdit;
class QPushButton;

// What the dialog was closed with: the five numbers and the random seed typed (none: the clock).
struct CGeneticDialogValues {
    CGeneticSettings settings;
    std::optional<std::uint32_t> seed;
    bool operator==(const CGeneticDialogValues&) const = default;
};

class CGeneticDlg : public QDialog {
    Q_OBJECT
public:
    explicit CGeneticDlg(QWidget* pParent = nullptr);
    ~CGeneticDlg() override;

    // The image the run is for: OK refuses a population whose edge maps would not fit for it.
    void SetImageSize(int nWidth, int nHeight);
    CGeneticSettings Settings() const;
    // The seed typed in "Random seed"; none when the box is empty (the clock's seed is used).
    std::optional<std::uint32_t> Seed() const { return m_optSeed; }
    // The values "Use last values" fills in (its button is greyed without them).
    void SetLastValues(const std::optional<CGeneticDialogValues>& last);
    // Fills the boxes with the last values.
    void OnUseLastValues();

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
    QLineEdit* m_pSeed = nullptr;
    QPushButton* m_pUseLast = nullptr;
    std::optional<std::uint32_t> m_optSeed;
    std::optional<CGeneticDialogValues> m_last;
    int m_nImageWidth = 0;
    int m_nImageHeight = 0;
};

// Shows the dialog (through RunModal) for a w x h image and puts its values into params.genetic, and
// a typed seed into params.nRandomSeed (else it stays as the caller drew it). Returns true: the
// command runs whichever button closed the dialog.
bool AskGeneticSettings(CCommandParams& params, int nWidth, int nHeight);

// The values of the last run the dialog started in this program (none before the first).
const std::optional<CGeneticDialogValues>& LastGeneticDialogValues();
