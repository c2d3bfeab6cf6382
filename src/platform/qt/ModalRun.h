#pragma once
// Every modal window (dialogs and message boxes) runs through RunModal, so that a test can read what
// would be shown and answer it instead of a user.
#include <QDialog>

#include <functional>

// Runs the dialog modally and returns its result (QDialog::Accepted / Rejected, or a message box's
// button id). With a hook installed the hook runs instead of the event loop; it may fill and accept
// the dialog (call accept() / done()) and returns what exec() would have.
int RunModal(QDialog& dialog);

using ModalHook = std::function<int(QDialog&)>;
// Installs a hook and returns the previous one; an empty hook restores exec().
ModalHook SetModalHook(ModalHook hook);
