/*
 * Turns message box requests into QMessageBox dialogs owned by the current owner, a shared pointer
 * that CMessageBoxOwner sets and puts back. Nested owners must therefore end in reverse order.
 */
#include "platform/qt/QtMessageBox.h"

#include "platform/MessageBox.h"
#include "platform/qt/ModalRun.h"

#include <QMessageBox>
#include <QPointer>

namespace {
QPointer<QWidget>& CurrentOwner()
{
    // QPointer becomes null when the widget is destroyed, so a later box simply has no owner.
    static QPointer<QWidget> owner;
    return owner;
}

QMessageBox::Icon IconOf(unsigned nType)
{
    // The icon choice sits in bits 4 to 7; button bits are masked away.
    switch (nType & 0xF0u) {
    case MB_ICONSTOP: return QMessageBox::Critical;
    case MB_ICONWARNING: return QMessageBox::Warning;
    case MB_ICONINFORMATION: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
    }
}

int ShowQtMessageBox(const CMessageBoxRequest& request)
{
    QMessageBox box(IconOf(request.nType), QString::fromStdString(request.strCaption),
                    QString::fromStdString(request.strText), QMessageBox::Ok, CurrentOwner().data());
    box.setDefaultButton(QMessageBox::Ok);
    // The result can be ignored because OK is the sole button.
    RunModal(box);
    return IDOK;
}
} // namespace

void InstallQtMessageBoxHandler() { SetMessageBoxHandler(ShowQtMessageBox); }

CMessageBoxOwner::CMessageBoxOwner(QWidget* pOwner) : m_pPrevious(CurrentOwner().data())
{
    CurrentOwner() = pOwner;
}

CMessageBoxOwner::~CMessageBoxOwner() { CurrentOwner() = m_pPrevious; }
