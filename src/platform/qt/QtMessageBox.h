#pragma once
// The desktop's message boxes: ShowMessageBox shows a QMessageBox through RunModal.
#include <QWidget>

// Installs the handler; call once when the application starts.
void InstallQtMessageBoxHandler();

// Message boxes shown while this lives are owned by the window (centred over it); without one they
// have no owner.
class CMessageBoxOwner {
public:
    explicit CMessageBoxOwner(QWidget* pOwner);
    ~CMessageBoxOwner();
    CMessageBoxOwner(const CMessageBoxOwner&) = delete;
    CMessageBoxOwner& operator=(const CMessageBoxOwner&) = delete;

private:
    QWidget* m_pPrevious;
};
