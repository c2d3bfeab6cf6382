/*
 * Runs dialogs through a replaceable hook held in one function-local static, falling back to
 * exec() when it is empty. The arrow cursor is in force for hooked and real runs alike.
 */
#include "platform/qt/ModalRun.h"

#include <QApplication>

#include <utility>

namespace {
ModalHook& CurrentHook()
{
    static ModalHook hook;
    return hook;
}

// A command's hourglass would otherwise cover its own dialogs and messages too.
class CArrowWhileModal {
public:
    CArrowWhileModal() : m_bActive(QApplication::overrideCursor() != nullptr)
    {
        // Override cursors stack, so this push must be matched by exactly one pop; m_bActive
        // remembers whether it happened, even if the hourglass state changes meanwhile.
        if (m_bActive)
            QApplication::setOverrideCursor(Qt::ArrowCursor);
    }
    ~CArrowWhileModal()
    {
        if (m_bActive)
            QApplication::restoreOverrideCursor();
    }
    CArrowWhileModal(const CArrowWhileModal&) = delete;
    CArrowWhileModal& operator=(const CArrowWhileModal&) = delete;

private:
    bool m_bActive;
};
} // namespace

int RunModal(QDialog& dialog)
{
    CArrowWhileModal arrow;
    if (const ModalHook& hook = CurrentHook())
        return hook(dialog);
    return dialog.exec();
}

ModalHook SetModalHook(ModalHook hook)
{
    ModalHook previous = std::move(CurrentHook());
    CurrentHook() = std::move(hook);
    return previous;
}
