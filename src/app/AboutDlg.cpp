#include "app/AboutDlg.h"

// Placeholder until the About box and help land.
CAboutDlg::CAboutDlg(QWidget* pParent) : QDialog(pParent) { setWindowTitle("About VESTRAKO"); }
CAboutDlg::~CAboutDlg() = default;
void ShowHelpContents(QWidget*) {}
