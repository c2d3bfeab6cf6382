#include "genetic/GeneticDlg.h"

#include "platform/qt/ModalRun.h"

// Placeholder until the genetic settings dialog lands.
CGeneticDlg::CGeneticDlg(QWidget* pParent) : QDialog(pParent) { setWindowTitle("Genetic algorithm settings"); }
CGeneticDlg::~CGeneticDlg() = default;
bool AskGeneticSettings(CCommandParams&, int, int) { return true; }
