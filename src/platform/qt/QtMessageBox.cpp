#include "platform/qt/QtMessageBox.h"

#include "platform/MessageBox.h"
#include "platform/qt/ModalRun.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QPointer>
#include <QSpacerItem>

namespace {
QPointer<QWidget>& CurrentOwner()
{
    // QPointer becomes null when the widget is destroyed, so a later box simply has no owner.
    static QPointer<QWidget> owner;
    return owner;
}

QMessageBox::Icon IconOf(unsigned nType)
{
    switch (nType & 0xF0u) {
    case MB_ICONSTOP:
        return QMessageBox::Critical;
    case MB_ICONWARNING:
        return QMessageBox::Warning;
    case MB_ICONINFORMATION:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}

// A message box is as wide as its text, which can be narrower than its title: the window manager
// then cuts the title ("Image ...nd type"). A spacer as wide as the title, its icon and its buttons
// keeps it whole.
void KeepTitleWhole(QMessageBox& box)
{
    constexpr int kTitleBarExtras = 140; // the window's icon and its three buttons, roughly
    const int nTitle = QFontMetrics(QApplication::font("QMdiSubWindowTitleBar")).horizontalAdvance(box.windowTitle());
    if (auto* pGrid = qobject_cast<QGridLayout*>(box.layout()))
        pGrid->addItem(new QSpacerItem(nTitle + kTitleBarExtras, 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                       pGrid->rowCount(), 0, 1, pGrid->columnCount());
}

int ShowQtMessageBox(const CMessageBoxRequest& request)
{
    QMessageBox box(IconOf(request.nType), QString::fromStdString(request.strCaption),
                    QString::fromStdString(request.strText), QMessageBox::Ok, CurrentOwner().data());
    box.setDefaultButton(QMessageBox::Ok);
    KeepTitleWhole(box);
    RunModal(box);
    return IDOK;
}
} // namespace

void InstallQtMessageBoxHandler() { SetMessageBoxHandler(ShowQtMessageBox); }

CMessageBoxOwner::CMessageBoxOwner(QWidget* pOwner) : m_pPrevious(CurrentOwner().data()) { CurrentOwner() = pOwner; }

CMessageBoxOwner::~CMessageBoxOwner() { CurrentOwner() = m_pPrevious; }
