/*
 * Collects the five numbers and optional random seed of one run in a modal dialog. The edit boxes
 * hold only text; the integer members hold the values the caller gets, and DoDataExchange moves
 * data between the two. OK reads the boxes into the members, checks them and either commits or
 * puts the old members back, while Cancel leaves the members alone. AskGeneticSettings supplies
 * the image size and the last values before the dialog runs, then copies the result out and
 * remembers it for the next dialog.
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

#include <charconv>
#include <limits>
#include <string>

namespace {
// Holds the one shared copy for the life of the process: AskGeneticSettings writes it and
// LastGeneticDialogValues reads it.
std::optional<CGeneticDialogValues>& LastValues()
{
    static std::optional<CGeneticDialogValues> last;
    return last;
}
} // namespace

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
    m_pSeed = AddField(pGrid, 5, "Random seed", "RandomSeed");
    m_pSeed->setPlaceholderText("from the clock");
    m_pSeed->setToolTip(QString("Empty: a new seed from the clock; a number from 0 to %1 repeats a run")
                            .arg(std::numeric_limits<std::uint32_t>::max()));

    auto* pOk = new QPushButton("OK");
    pOk->setDefault(true);
    auto* pCancel = new QPushButton("Cancel");
    // Both buttons go to the overridden slots, which Qt also calls for Enter and Escape, so every
    // way of closing passes through OnOK or OnCancel.
    connect(pOk, &QPushButton::clicked, this, &CGeneticDlg::accept);
    connect(pCancel, &QPushButton::clicked, this, &CGeneticDlg::reject);
    m_pUseLast = new QPushButton("Use last values");
    m_pUseLast->setObjectName("UseLastValues");
    m_pUseLast->setEnabled(false);
    m_pUseLast->setToolTip("Fill in the values of the previous run");
    connect(m_pUseLast, &QPushButton::clicked, this, &CGeneticDlg::OnUseLastValues);
    auto* pButtons = new QHBoxLayout;
    pButtons->addWidget(pOk);
    pButtons->addStretch();
    pButtons->addWidget(m_pUseLast);
    pButtons->addWidget(pCancel);

    auto* pLayout = new QVBoxLayout(this);
    pLayout->addLayout(pGrid);
    pLayout->addLayout(pButtons);
    // Qt has no separate initialisation message: the dialog takes its defaults as it is built.
    OnInitDialog();
}

CGeneticDlg::~CGeneticDlg() = default;

// The widgets are made without a parent; they become the dialog's children, and are deleted with
// it, once the grid joins the dialog's own layout.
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

void CGeneticDlg::SetImageSize(int nWidth, int nHeight)
{
    m_nImageWidth = nWidth;
    m_nImageHeight = nHeight;
}

// Reads the members, not the boxes, so text typed but not yet accepted by OK does not show here.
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

// True reads the boxes into the members, false writes the members out. Reading stops at the first
// box that fails, with the earlier members already overwritten: a bad Generations box leaves new
// crossover, size and mutation values behind, so the caller must restore them.
bool CGeneticDlg::DoDataExchange(bool bSaveAndValidate)
{
    struct {
        QLineEdit* pEdit;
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

void CGeneticDlg::SetLastValues(const std::optional<CGeneticDialogValues>& last)
{
    m_last = last;
    m_pUseLast->setEnabled(m_last.has_value());
}

void CGeneticDlg::OnUseLastValues()
{
    if (!m_last)
        return;
    // Only the boxes: Cancel still runs what the dialog had, as it does after any typing.
    const CGeneticSettings before = Settings();
    // DoDataExchange can only write out the members, so they carry the last values briefly and are
    // then put back.
    SetSettings(m_last->settings);
    DoDataExchange(false);
    SetSettings(before);
    // A last run without a typed seed clears the box, including anything typed there since.
    m_pSeed->setText(m_last->seed ? QString::number(*m_last->seed) : QString());
}

void CGeneticDlg::OnInitDialog()
{
    SetSettings(CGeneticSettings{});
    DoDataExchange(false);
}

// Threshold shares the final return, so the result is a valid box for any field value.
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
    // The seed: empty for the clock, else a whole number the generator takes.
    const std::string strSeed = m_pSeed->text().trimmed().toStdString();
    std::optional<std::uint32_t> seed;
    if (!strSeed.empty()) {
        std::uint32_t nSeed = 0;
        // from_chars stops at the first character it can't use, so "12x" parses as 12 and only the
        // end check refuses it. A sign gives an error, as does 4294967296, which is one past the
        // range.
        const auto [pEnd, ec] = std::from_chars(strSeed.data(), strSeed.data() + strSeed.size(), nSeed);
        if (ec != std::errc() || pEnd != strSeed.data() + strSeed.size()) {
            SetSettings(before);
            ShowMessageBox("The random seed is a whole number from 0 to " +
                               std::to_string(std::numeric_limits<std::uint32_t>::max()) +
                               ", or empty for a seed from the clock.",
                           LoadString(AFX_IDS_APP_TITLE), MB_OK | MB_ICONEXCLAMATION);
            m_pSeed->setFocus();
            m_pSeed->selectAll();
            return;
        }
        // A typed 0 is a real seed, distinct from the empty box.
        seed = nSeed;
    }
    // The check needs the newly read members, so they are restored only after it has failed.
    if (const auto problem = ValidateGeneticSettings(Settings(), m_nImageWidth, m_nImageHeight)) {
        SetSettings(before);
        QLineEdit* pEdit = EditOf(problem->eField);
        ShowMessageBox(problem->strMessage, LoadString(AFX_IDS_APP_TITLE), MB_OK | MB_ICONEXCLAMATION);
        pEdit->setFocus();
        pEdit->selectAll();
        return;
    }
    // Set only once every check has passed, so a refused OK never changes the seed.
    m_optSeed = seed;
    // Names the base class because the dialog's own accept would call OnOK again.
    QDialog::accept();
}

void CGeneticDlg::OnCancel() { QDialog::reject(); }

void CGeneticDlg::accept() { OnOK(); }
void CGeneticDlg::reject() { OnCancel(); }

bool AskGeneticSettings(CCommandParams& params, int nWidth, int nHeight)
{
    CGeneticDlg dlg;
    dlg.SetImageSize(nWidth, nHeight);
    dlg.SetLastValues(LastValues());
    // The way the dialog closed is not looked at: after Cancel the members still hold the defaults
    // and the seed is empty.
    RunModal(dlg);
    params.genetic = dlg.Settings();
    if (dlg.Seed())
        params.nRandomSeed = *dlg.Seed();
    // Keeps the seed as typed, not one drawn by the caller, so reusing the values of an unseeded
    // run draws afresh. A cancelled dialog is remembered too, as the defaults.
    LastValues() = CGeneticDialogValues{dlg.Settings(), dlg.Seed()};
    return true;
}

// The reference is to the shared copy, so a later dialog changes what an earlier caller sees
// through it.
const std::optional<CGeneticDialogValues>& LastGeneticDialogValues() { return LastValues(); }
