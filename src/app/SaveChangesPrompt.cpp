/*
 * Asks through a modal message box whether to save a named document, and turns the button pressed
 * into one of three answers.
 */
#include "app/SaveChangesPrompt.h"

#include "platform/qt/ModalRun.h"
#include "res/Resource.h"
#include "res/StringTable.h"

#include <QMessageBox>
#include <QPushButton>

ESaveChoice AskSaveChanges(QWidget* pOwner, const QString& strName)
{
    QMessageBox box(QMessageBox::Warning, QString::fromStdString(LoadString(AFX_IDS_APP_TITLE)),
                    QObject::tr("Save changes to %1?").arg(strName),
                    QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, pOwner);
    box.setObjectName("SaveChangesPrompt");
    box.setDefaultButton(QMessageBox::Save);
    box.setEscapeButton(QMessageBox::Cancel);
    RunModal(box);
    // The button decides, not what RunModal returns; whatever is neither Save nor Discard ends in
    // the default case as Cancel.
    switch (box.standardButton(box.clickedButton())) {
    case QMessageBox::Save: return ESaveChoice::Save;
    case QMessageBox::Discard: return ESaveChoice::Discard;
    default: return ESaveChoice::Cancel;
    }
}
