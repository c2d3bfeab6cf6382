#include "platform/qt/ModalRun.h"

#include <utility>

namespace {
ModalHook& CurrentHook()
{
    static ModalHook hook;
    return hook;
}
} // namespace

int RunModal(QDialog& dialog)
{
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
