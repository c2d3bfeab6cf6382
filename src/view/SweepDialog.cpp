/*
 * Lets the user choose a command and several values for its options, and starts a sweep over them
 * in the view. Choosing a command builds one row of widgets per option, and m_fields points at
 * those widgets. Run reads them back into a request with one axis per filled option and hands it
 * to the view together with progress and end callbacks. Refresh brings the selection box and the
 * empty point fields in line with the view.
 */
#include "view/SweepDialog.h"

#include "command/CommandOptions.h"
#include "command/CommandTable.h"
#include "res/Menus.h"
#include "view/CorvalaView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

CSweepDialog::CSweepDialog(CCorvalaView& view, QWidget* pParent) : QDialog(pParent), m_view(view)
{
    setObjectName("CompareSettingsDialog");
    setWindowTitle(tr("Compare Settings"));
    // The view stays usable while the dialog is open, so a pixel can be clicked or a selection
    // dragged for the next run.
    setModal(false);
    auto* pLayout = new QVBoxLayout(this);
    auto* pTop = new QFormLayout;
    m_pCommand = new QComboBox(this);
    // The commands that make a picture and read options: the others have nothing to compare.
    for (const CCommandInfo& command : CommandTable())
        if (command.pfnRun && !command.options.empty())
            m_pCommand->addItem(QString::fromStdString(PlainMenuTextOf(command.nId)),
                                QString::fromLatin1(command.pszCliName));
    pTop->addRow(tr("&Command:"), m_pCommand);
    pLayout->addLayout(pTop);
    m_pOptionsBox = new QWidget(this);
    m_pOptionsLayout = new QFormLayout(m_pOptionsBox);
    pLayout->addWidget(m_pOptionsBox);
    m_pOnSelection = new QCheckBox(tr("On the &selection only"), this);
    // Stays off until Refresh finds a selection in the view.
    m_pOnSelection->setEnabled(false);
    pLayout->addWidget(m_pOnSelection);
    m_pProgress = new QProgressBar(this);
    m_pProgress->setRange(0, 100);
    m_pProgress->setValue(0);
    pLayout->addWidget(m_pProgress);
    m_pMessage = new QLabel(this);
    m_pMessage->setWordWrap(true);
    pLayout->addWidget(m_pMessage);
    auto* pButtons = new QHBoxLayout;
    m_pRun = new QPushButton(tr("&Run"), this);
    m_pRun->setDefault(true);
    m_pCancel = new QPushButton(tr("Cancel"), this);
    m_pCancel->setEnabled(false);
    auto* pClose = new QPushButton(tr("Close"), this);
    pButtons->addStretch(1);
    pButtons->addWidget(m_pRun);
    pButtons->addWidget(m_pCancel);
    pButtons->addWidget(pClose);
    pLayout->addLayout(pButtons);
    connect(m_pCommand, &QComboBox::currentIndexChanged, this, [this] { RebuildOptions(); });
    connect(m_pRun, &QPushButton::clicked, this, &CSweepDialog::OnRun);
    connect(m_pCancel, &QPushButton::clicked, this, &CSweepDialog::OnCancel);
    connect(pClose, &QPushButton::clicked, this, &QDialog::close);
    SelectCommand("edge-detect");
    // Fills the rows for the command shown even if the name above was not in the list.
    RebuildOptions();
}

// Returns false and leaves the dialog as it was when the list has no such command.
bool CSweepDialog::SelectCommand(const std::string& strCliName)
{
    const int nIndex = m_pCommand->findData(QString::fromStdString(strCliName));
    if (nIndex < 0)
        return false;
    m_pCommand->setCurrentIndex(nIndex);
    // Setting the index that is already current sends no signal, so the explicit rebuild makes
    // sure the fields start fresh in that case too.
    RebuildOptions();
    return true;
}

void CSweepDialog::RebuildOptions()
{
    // removeRow deletes the row's widgets, which leaves the pointers in m_fields dangling; the
    // list has to be cleared before anything reads it.
    while (m_pOptionsLayout->rowCount() > 0)
        m_pOptionsLayout->removeRow(0);
    m_fields.clear();
    const CCommandInfo* pCommand = FindCommandByCliName(m_pCommand->currentData().toString().toStdString());
    if (!pCommand)
        return;
    for (const COptionDescriptor* pOption : pCommand->options) {
        COptionField field;
        field.pOption = pOption;
        auto* pRow = new QWidget(m_pOptionsBox);
        auto* pRowLayout = new QHBoxLayout(pRow);
        pRowLayout->setContentsMargins(0, 0, 0, 0);
        // Choice options get check boxes, Mask options get check boxes and an edit, and the other
        // kinds get an edit alone. Code that uses pEdit has to allow for a Choice field having
        // none.
        if (pOption->eKind == EOptionKind::Choice || pOption->eKind == EOptionKind::Mask) {
            for (const char* pszChoice : pOption->choices) {
                auto* pBox = new QCheckBox(QString::fromLatin1(pszChoice), pRow);
                pRowLayout->addWidget(pBox);
                field.choices.push_back(pBox);
            }
        }
        if (pOption->eKind != EOptionKind::Choice) {
            field.pEdit = new QLineEdit(pRow);
            field.pEdit->setObjectName(QString::fromLatin1(pOption->pszName));
            // The CLI's list forms: "1..8", "4,8,16", "10,20;30,40".
            field.pEdit->setPlaceholderText(
                tr("default %1; several: a,b or a..b").arg(QString::fromStdString(OptionDefaultText(*pOption))));
            // A point option starts with the pixel last clicked in the view, written in the x,y
            // form.
            if (pOption->eKind == EOptionKind::Point && m_view.LastClickedPixel())
                field.pEdit->setText(
                    QString("%1,%2").arg(m_view.LastClickedPixel()->x()).arg(m_view.LastClickedPixel()->y()));
            pRowLayout->addWidget(field.pEdit, 1);
        }
        pRowLayout->addStretch(0);
        m_pOptionsLayout->addRow(QString::fromLatin1(pOption->pszName) + ":", pRow);
        m_fields.push_back(field);
    }
    adjustSize();
}

// Fills a field from text as if the user had entered it. Returns false when the current command
// has no option of that name, so the command must be selected first.
bool CSweepDialog::SetOptionValues(const std::string& strOption, const std::string& strValues)
{
    for (COptionField& field : m_fields) {
        if (strOption != field.pOption->pszName)
            continue;
        if (!field.choices.empty() && field.pOption->eKind == EOptionKind::Choice) {
            // Names are separated by commas here, and boxes not named are unticked.
            const QStringList names = QString::fromStdString(strValues).split(',');
            for (QCheckBox* pBox : field.choices)
                pBox->setChecked(names.contains(pBox->text()));
            return true;
        }
        if (field.pOption->eKind == EOptionKind::Mask) {
            // Mask values are separated by semicolons. The boxes are used when every part names
            // one of them; a single other part sends the whole text to the edit instead.
            const QStringList names = QString::fromStdString(strValues).split(';');
            bool bAllNamed = true;
            for (const QString& name : names)
                bAllNamed = bAllNamed && std::any_of(field.choices.begin(), field.choices.end(),
                                                     [&name](QCheckBox* p) { return p->text() == name; });
            if (bAllNamed) {
                for (QCheckBox* pBox : field.choices)
                    pBox->setChecked(names.contains(pBox->text()));
                return true;
            }
        }
        field.pEdit->setText(QString::fromStdString(strValues));
        return true;
    }
    return false;
}

void CSweepDialog::SetOnSelection(bool bOnSelection) { m_pOnSelection->setChecked(bOnSelection); }

// Builds the request from the widgets without changing them. On false, strError holds the reason
// and the request may be partly filled.
bool CSweepDialog::MakeRequest(CSweepRequest& request, std::string& strError) const
{
    request = {};
    request.pCommand = FindCommandByCliName(m_pCommand->currentData().toString().toStdString());
    if (!request.pCommand) {
        strError = "Choose a command.";
        return false;
    }
    for (const COptionField& field : m_fields) {
        CSweepAxis axis{field.pOption->pszName, {}};
        // Ticked boxes come first on the axis and typed values follow: two ticks and a typed list
        // of three give five values.
        for (QCheckBox* pBox : field.choices)
            if (pBox->isChecked())
                axis.values.push_back(pBox->text().toStdString());
        if (field.pEdit && !field.pEdit->text().trimmed().isEmpty()) {
            std::vector<std::string> values;
            if (!SplitSweepValues(*field.pOption, field.pEdit->text().trimmed().toStdString(), values, strError)) {
                // Prefixed with the option's name, as several edits may be filled and the user
                // must find the wrong one.
                strError = std::string(field.pOption->pszName) + ": " + strError;
                return false;
            }
            axis.values.insert(axis.values.end(), values.begin(), values.end());
        }
        // An option left blank adds no axis to the request.
        if (!axis.values.empty())
            request.axes.push_back(std::move(axis));
    }
    return true;
}

QString CSweepDialog::Message() const { return m_pMessage->text(); }

void CSweepDialog::Refresh()
{
    // A selection made since the last showing is what the user wants to try the settings on.
    const bool bSelection = m_view.Selection().has_value();
    // The box's enabled state still tells whether there was a selection at the last refresh. It is
    // ticked just when a selection newly appears, so a user who unticks it keeps that choice while
    // the selection lasts. The test must therefore come before setEnabled.
    if (bSelection && !m_pOnSelection->isEnabled())
        m_pOnSelection->setChecked(true);
    m_pOnSelection->setEnabled(bSelection);
    if (!bSelection)
        m_pOnSelection->setChecked(false);
    // Filled edits are left alone, so a typed point is not overwritten by a later click.
    for (COptionField& field : m_fields)
        if (field.pOption->eKind == EOptionKind::Point && field.pEdit->text().isEmpty() && m_view.LastClickedPixel())
            field.pEdit->setText(
                QString("%1,%2").arg(m_view.LastClickedPixel()->x()).arg(m_view.LastClickedPixel()->y()));
}

void CSweepDialog::OnRun()
{
    CSweepRequest request;
    std::string strError;
    if (!MakeRequest(request, strError)) {
        m_pMessage->setText(QString::fromStdString(strError));
        return;
    }
    m_pMessage->setText(tr("Running %1 runs...").arg(SweepRunCount(request)));
    m_pProgress->setValue(0);
    // The callbacks hold this dialog's pointer, so it must live until the sweep has ended.
    const bool bStarted = m_view.StartSweep(
        request, m_pOnSelection->isChecked() && m_pOnSelection->isEnabled(),
        [this](int nPercent) { m_pProgress->setValue(nPercent); },
        [this](const std::string& strMessage) { Finished(strMessage); }, strError);
    if (!bStarted) {
        m_pMessage->setText(QString::fromStdString(strError));
        return;
    }
    // Done after StartSweep has returned true, which relies on the end callback arriving later:
    // Finished sets both buttons back, and these lines would undo that if it had already run.
    m_pRun->setEnabled(false);
    m_pCancel->setEnabled(true);
}

// Just asks the view to stop; the buttons change when the end callback reaches Finished.
void CSweepDialog::OnCancel() { m_view.CancelCommand(); }

// The end callback given to StartSweep leads here, making the dialog ready for another run with
// its fields as they were.
void CSweepDialog::Finished(const std::string& strMessage)
{
    m_pRun->setEnabled(true);
    m_pCancel->setEnabled(false);
    m_pMessage->setText(QString::fromStdString(strMessage));
}
