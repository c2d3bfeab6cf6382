// The view's recipes: what made the image and the result, handed out as a command line, a Python
// snippet or a recipe file, applied from a file, and the last command run again.
#include "command/CommandTable.h"
#include "command/ProcessingFrame.h"
#include "command/RecipeScripts.h"
#include "dib/CorvalaDoc.h"
#include "platform/MessageBox.h"
#include "platform/Random.h"
#include "platform/qt/Clipboard.h"
#include "platform/qt/ModalRun.h"
#include "platform/qt/QtMessageBox.h"
#include "platform/qt/UserSettings.h"
#include "res/StringTable.h"
#include "view/CorvalaView.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>

#include <charconv>

namespace {
constexpr const char* kRecipeFilter = "Recipes (*.corvala.json)";
constexpr const char* kRecipeSuffix = ".corvala.json";

void ShowRecipeMessage(QWidget* pOwner, const std::string& strText)
{
    CMessageBoxOwner owner(pOwner);
    ShowMessageBox(strText, LoadString(AFX_IDS_APP_TITLE), MB_OK | MB_ICONEXCLAMATION);
}

// The opened file's name without its last extension: "photo" for "photo.jpg", "image" without one.
std::string StemOf(const std::string& strPath)
{
    // Only the last extension goes: "scan.tif.jpg" gives "scan.tif". A name such as ".jpg" leaves
    // nothing and falls back to "image".
    const QString stem = QFileInfo(QString::fromStdString(strPath)).completeBaseName();
    return stem.isEmpty() ? std::string("image") : stem.toStdString();
}
} // namespace

// Joins the image steps stored with the run and the run's own command, so the recipe starts from
// the opened file. The steps come from the run, not from the current history level. Without a
// picture, a run or a known command it returns nullopt, and the callers below fall back to
// ImageRecipe.
std::optional<CRecipe> CCorvalaView::ResultRecipe() const
{
    if (m_bmpResult.IsEmpty() || !m_resultRun)
        return std::nullopt;
    const CCommandInfo* pCommand = FindCommand(m_resultRun->nCommandId);
    if (!pCommand)
        return std::nullopt;
    CRecipe recipe;
    // The recipe holds the bare file name; CopyRecipeText hands over the path separately.
    recipe.strInput = QFileInfo(QString::fromStdString(m_strRecipeInput)).fileName().toStdString();
    recipe.steps = m_resultRun->imageSteps;
    recipe.steps.push_back(RecipeStepOf(*pCommand, m_resultRun->params));
    return recipe;
}

CRecipe CCorvalaView::ImageRecipe() const
{
    CRecipe recipe;
    recipe.strInput = QFileInfo(QString::fromStdString(m_strRecipeInput)).fileName().toStdString();
    // Level 0 is the image as opened and has no steps. Each entry must hold the complete list up
    // to its level, as CropImageTo builds it, so level 2 needs only m_history[1] and nothing is
    // added up here.
    if (const int nLevel = HistoryLevel(); nLevel > 0)
        recipe.steps = m_history[std::size_t(nLevel - 1)].steps;
    return recipe;
}

std::string CCorvalaView::SuggestedResultName() const
{
    // "result" stands in when there is no run, the command is unknown or it has no pszCliName:
    // "photo.jpg" then gives "photo.result.png".
    const CCommandInfo* pCommand = m_resultRun ? FindCommand(m_resultRun->nCommandId) : nullptr;
    const std::string strCommand = pCommand && pCommand->pszCliName ? pCommand->pszCliName : "result";
    return StemOf(m_strRecipeInput) + "." + strCommand + ".png";
}

std::string CCorvalaView::SuggestedImageName() const { return StemOf(m_strRecipeInput) + ".png"; }

void CCorvalaView::CopyText(const std::string& strText, const QString& strNotice)
{
    PutTextOnClipboard(QString::fromStdString(strText));
    emit Notice(strNotice);
}

// Shared by the command line and the Python snippet: make gets the recipe, the input path and the
// output path, and returns the text to copy.
void CCorvalaView::CopyRecipeText(
    const std::function<std::string(const CRecipe&, const std::string&, const std::string&)>& make,
    const QString& strNotice)
{
    // A result takes precedence over the image. The optional is kept because it also decides the
    // output name further down.
    const std::optional<CRecipe> result = ResultRecipe();
    const CRecipe recipe = result ? *result : ImageRecipe();
    if (m_strRecipeInput.empty() || recipe.steps.empty()) {
        ShowRecipeMessage(this, "There is nothing to repeat yet. Open an image and run a command first.");
        return;
    }
    // The output is placed next to the input, so text made for "/pics/photo.jpg" writes into
    // "/pics".
    const QString folder = QFileInfo(QString::fromStdString(m_strRecipeInput)).absolutePath();
    const std::string strOutput =
        QDir(folder)
            .filePath(QString::fromStdString(result ? SuggestedResultName() : SuggestedImageName()))
            .toStdString();
    CopyText(make(recipe, m_strRecipeInput, strOutput), strNotice);
}

void CCorvalaView::OnCopyCommandLine() { CopyRecipeText(RecipeCommandLine, tr("Copied the command line")); }

void CCorvalaView::OnCopyPython() { CopyRecipeText(RecipePython, tr("Copied the Python code")); }

void CCorvalaView::OnSaveRecipe()
{
    const std::optional<CRecipe> result = ResultRecipe();
    const CRecipe recipe = result ? *result : ImageRecipe();
    // Unlike copying, saving does not ask for an input path; steps alone are enough.
    if (recipe.steps.empty()) {
        ShowRecipeMessage(this, "There is no recipe to save yet. Run a command first.");
        return;
    }
    QFileDialog dialog(window(), tr("Save Recipe"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(tr(kRecipeFilter));
    dialog.setDirectory(LastSaveFolder(QFileInfo(QString::fromStdString(m_strRecipeInput)).absolutePath()));
    dialog.selectFile(QString::fromStdString(StemOf(m_strRecipeInput) + kRecipeSuffix));
    if (RunModal(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    QString path = dialog.selectedFiles().constFirst();
    // suffix() is the part after the last dot: "photo" becomes "photo.corvala.json", while
    // "photo.json" and "my.photo" stay as typed.
    if (QFileInfo(path).suffix().isEmpty())
        path += kRecipeSuffix;
    std::string strError;
    if (!SaveRecipeFile(path.toStdString(), recipe, strError)) {
        ShowRecipeMessage(this, strError);
        return;
    }
    // Reached only after a successful save, so a failed or cancelled one leaves the remembered
    // folder alone.
    RememberSaveFolder(QFileInfo(path).absolutePath());
    emit Notice(tr("Saved %1").arg(QFileInfo(path).fileName()));
}

void CCorvalaView::OnApplyRecipe()
{
    if (IsCommandRunning())
        return;
    int w = 0, h = 0;
    GetImageSize(w, h);
    if (CheckImageLoaded(w))
        return;
    QFileDialog dialog(window(), tr("Apply Recipe"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters({tr(kRecipeFilter), tr("All files (*)")});
    dialog.setDirectory(LastSaveFolder(QFileInfo(QString::fromStdString(m_strRecipeInput)).absolutePath()));
    if (RunModal(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const std::string strPath = dialog.selectedFiles().constFirst().toStdString();
    CRecipe recipe;
    std::vector<CResolvedStep> steps;
    std::string strError;
    // Every step is checked before any work: a refused recipe changes nothing.
    if (!LoadRecipeFile(strPath, recipe, strError) || !ResolveRecipe(recipe, steps, strError)) {
        ShowRecipeMessage(this, "The recipe " + QFileInfo(QString::fromStdString(strPath)).fileName().toStdString() +
                                    " cannot be applied: " + strError);
        return;
    }
    // The list is already resolved in full here, so a bad last step cannot stop the recipe halfway
    // for being unreadable.
    ApplyRecipeSteps(std::move(steps));
}

void CCorvalaView::ApplyRecipeSteps(std::vector<CResolvedStep> steps)
{
    // Asked again because the file dialog has been open since OnApplyRecipe's own check.
    if (IsCommandRunning())
        return;
    // Replaces the queue instead of adding to it, so steps left from an earlier recipe do not run
    // first.
    m_pendingSteps.assign(steps.begin(), steps.end());
    RunNextRecipeStep();
}

void CCorvalaView::OnRepeatLastCommand()
{
    // m_lastRun is not always the last command run: ChooseResult sets it to the chosen tile's run,
    // and repeating then uses that tile's parameters.
    if (!m_lastRun || IsCommandRunning())
        return;
    const CCommandInfo* pCommand = FindCommand(m_lastRun->nCommandId);
    if (!pCommand)
        return;
    // The repeat stands alone: without clearing these, leftover recipe steps could be taken as its
    // continuation.
    m_pendingSteps.clear();
    m_bApplyingRecipe = false;
    // A copy, so the seed set below does not alter the stored run.
    CCommandParams params = m_lastRun->params;
    // A run seeded from the clock gets a new seed and may come out differently; one with a fixed
    // seed is repeated with the same value. The flag is passed on with the parameters, so the new
    // run is still known as clock-seeded.
    if (m_lastRun->bClockSeed)
        params.nRandomSeed = ClockSeed();
    RunCommandWith(*pCommand, params, m_lastRun->bClockSeed);
}

void CCorvalaView::OnRandomSeed()
{
    QInputDialog dialog(window());
    dialog.setWindowTitle(tr("Random Seed"));
    dialog.setLabelText(tr("The random seed of prototyping (empty: a new one from the clock each run):"));
    dialog.setInputMode(QInputDialog::TextInput);
    dialog.setTextValue(m_optFixedSeed ? QString::number(*m_optFixedSeed) : QString());
    if (RunModal(dialog) != QDialog::Accepted)
        return;
    const std::string strText = dialog.textValue().trimmed().toStdString();
    // Empty is a valid answer and means a clock seed; it has to be caught here, since from_chars
    // would report it as an error.
    if (strText.empty()) {
        m_optFixedSeed.reset();
        return;
    }
    std::uint32_t nSeed = 0;
    // from_chars accepts no sign for an unsigned type and reports overflow, so "-1" and
    // "4294967296" both set ec. "12a" parses as 12 without an error; only the comparison of pEnd
    // with the end of the text refuses it.
    const auto [pEnd, ec] = std::from_chars(strText.data(), strText.data() + strText.size(), nSeed);
    if (ec != std::errc() || pEnd != strText.data() + strText.size()) {
        ShowRecipeMessage(this, "The random seed is a whole number from 0 to 4294967295, or empty for a seed "
                                "from the clock.");
        return;
    }
    // Cancelled or refused input returns earlier and keeps the previous seed.
    m_optFixedSeed = nSeed;
}
