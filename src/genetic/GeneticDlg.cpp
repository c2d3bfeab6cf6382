/*
 * Collects the five numbers of a genetic run from the user and hands them back as a
 * CGeneticSettings. The public int members hold the accepted values, the line edits hold the typed
 * text, and DoDataExchange moves values between the two. Construction loads the defaults into
 * both, so Settings() can be read even if OK is never accepted. OK copies the text into the
 * members, validates them and closes the dialog only when no problem is found. The image size must
 * be set before the dialog runs, because that validation uses it.
 */
#include "genetic/GeneticDlg.h"

#include "genetic/GeneticLimits.h"
#include "platform/MessageBox.h"
#include "platform/qt/DataExchange.h"
#include "platform/qt/ModalRun.h"
#include "res/Resource.h"
#include "res/StringTable.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

CGeneticDlg::CGeneticDlg(QWidget* pParent) : QDialog(pParent)
{
    setWindowTitle("Genetic algorithm settings");
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    auto* pGrid = new QGridLayout;
    m_pGenerations = AddField(pGrid, 0, "No of Generations", "Generations");
    m_pGenerationSize = AddField(pGrid, 1, "Generation Size", "GenerationSize");
    m_pCrossoverProb = AddField(pGrid, 2, "Crossover Probability", "CrossoverProb");
    m_pMutationProb = AddField(pGrid, 3, "Mutation Probability", "MutationProb");
    m_pThreshold = AddField(pGrid, 4, "Threshold", "Threshold");
    // The ranges OK checks, stated where the values are typed.
    m_pGenerations->setToolTip(QString("0 to %1").arg(kMaxGenerations));
    m_pGenerationSize->setToolTip(QString("An even number from 2 to %1").arg(kMaxGenerationSize));
    m_pCrossoverProb->setToolTip("0 to 100 percent");
    m_pMutationProb->setToolTip("0 to 100 percent");
    m_pThreshold->setToolTip("1 to 255");

    auto* pOk = new QPushButton("OK");
    pOk->setDefault(true);
    auto* pCancel = new QPushButton("Cancel");
    // Escape also arrives through reject() in QDialog, so overriding the two slots gives keyboard
    // and buttons one path.
    connect(pOk, &QPushButton::clicked, this, &CGeneticDlg::accept);
    connect(pCancel, &QPushButton::clicked, this, &CGeneticDlg::reject);
    auto* pButtons = new QHBoxLayout;
    pButtons->addWidget(pOk);
    pButtons->addStretch();
    pButtons->addWidget(pCancel);

    // Installing the layout on the dialog makes it the parent of the widgets created above without
    // one, so it deletes them.
    auto* pLayout = new QVBoxLayout(this);
    pLayout->addLayout(pGrid);
    pLayout->addLayout(pButtons);
    // Qt has no separate initialisation message: the dialog takes its defaults as it is built.
    OnInitDialog();
}

CGeneticDlg::~CGeneticDlg() = default;

QLineEdit* CGeneticDlg::AddField(QGridLayout* pLayout, int nRow, const char* pszLabel, const char* pszName)
{
    auto* pEdit = new QLineEdit;
    pEdit->setObjectName(pszName);
    auto* pLabel = new QLabel(pszLabel);
    pLabel->setBuddy(pEdit);
    pLayout->addWidget(pLabel, nRow, 0);
    pLayout->addWidget(pEdit, nRow, 1);
    return pEdit;
}

// Until this is called both sizes are 0 and OK weighs the population against an image of no cells.
void CGeneticDlg::SetImageSize(int nWidth, int nHeight)
{
    m_nImageWidth = nWidth;
    m_nImageHeight = nHeight;
}

CGeneticSettings CGeneticDlg::Settings() const
{
    CGeneticSettings settings;
    settings.m_nCrossoverProb = m_nCrossoverProb;
    settings.m_nGenerationSize = m_nGenerationSize;
    settings.m_nMutationProb = m_nMutationProb;
    settings.m_nGenerations = m_nGenerations;
    settings.m_nThreshold = m_nThreshold;
    return settings;
}

// True reads the edits into the members, false writes the members to the edits. Reading stops at
// the first failure with earlier fields already overwritten: if the threshold fails, the other
// four have changed, so the caller must restore them.
bool CGeneticDlg::DoDataExchange(bool bSaveAndValidate)
{
    struct {
        QLineEdit* pEdit;
        // A reference, so that a read lands in the dialog's member and not in this table.
        int& nValue;
    } fields[] = {{m_pCrossoverProb, m_nCrossoverProb}, {m_pGenerationSize, m_nGenerationSize},
                  {m_pMutationProb, m_nMutationProb},   {m_pGenerations, m_nGenerations},
                  {m_pThreshold, m_nThreshold}};
    for (auto& field : fields) {
        if (!bSaveAndValidate)
            DDX_SetInt(field.pEdit, field.nValue);
        else if (!DDX_GetInt(field.pEdit, field.nValue))
            return false;
    }
    return true;
}

void CGeneticDlg::SetSettings(const CGeneticSettings& settings)
{
    m_nCrossoverProb = settings.m_nCrossoverProb;
    m_nGenerationSize = settings.m_nGenerationSize;
    m_nMutationProb = settings.m_nMutationProb;
    m_nGenerations = settings.m_nGenerations;
    m_nThreshold = settings.m_nThreshold;
}

void CGeneticDlg::OnInitDialog()
{
    // Members first: the exchange copies from them, and in the other order the edits would show
    // zeros.
    SetSettings(CGeneticSettings{});
    DoDataExchange(false);
}

QLineEdit* CGeneticDlg::EditOf(EGeneticField eField) const
{
    switch (eField) {
    case EGeneticField::Generations:
        return m_pGenerations;
    case EGeneticField::GenerationSize:
        return m_pGenerationSize;
    case EGeneticField::CrossoverProb:
        return m_pCrossoverProb;
    case EGeneticField::MutationProb:
        return m_pMutationProb;
    case EGeneticField::Threshold:
        // Leaves the switch for the final return, which gives every path a result.
        break;
    }
    return m_pThreshold;
}

void CGeneticDlg::OnOK()
{
    // A refused OK keeps the values the dialog had, so a Cancel afterwards still runs the defaults.
    const CGeneticSettings before = Settings();
    if (!DoDataExchange(true)) {
        SetSettings(before);
        return;
    }
    // Checks the members, so it has to follow the exchange.
    if (const auto problem = ValidateGeneticSettings(Settings(), m_nImageWidth, m_nImageHeight)) {
        // Only the members go back; the edit keeps the refused text, so a generation size of 7
        // stays visible for correction.
        SetSettings(before);
        QLineEdit* pEdit = EditOf(problem->eField);
        ShowMessageBox(problem->strMessage, LoadString(AFX_IDS_APP_TITLE), MB_OK | MB_ICONEXCLAMATION);
        pEdit->setFocus();
        // With the text selected, typing replaces it.
        pEdit->selectAll();
        return;
    }
    // Qualified because a plain accept() would call the override and recurse through OnOK.
    QDialog::accept();
}

void CGeneticDlg::OnCancel() { QDialog::reject(); }

void CGeneticDlg::accept() { OnOK(); }
void CGeneticDlg::reject() { OnCancel(); }

bool AskGeneticSettings(CCommandParams& params, int nWidth, int nHeight)
{
    CGeneticDlg dlg;
    dlg.SetImageSize(nWidth, nHeight);
    RunModal(dlg);
    params.genetic = dlg.Settings();
    return true;
}
