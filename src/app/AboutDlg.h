#pragma once
// The About box (dialog 100) and the help window of Help Contents.
#include <QDialog>

class CAboutDlg : public QDialog {
    Q_OBJECT
public:
    explicit CAboutDlg(QWidget* pParent = nullptr);
    ~CAboutDlg() override;
};

// Opens (or raises) the program's own help window: what each menu command does.
void ShowHelpContents(QWidget* pParent);
