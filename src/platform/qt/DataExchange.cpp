/*
 * Moves numbers between line edits and variables, with both getters sharing one refusal path that
 * shows the message first and then selects the bad text for retyping. The output variable is
 * assigned only after parsing succeeds.
 */
#include "platform/qt/DataExchange.h"

#include "platform/MessageBox.h"
#include "res/Resource.h"
#include "res/StringTable.h"

#include <cmath>

namespace {
bool Refuse(QLineEdit* pEdit, const char* pszMessage)
{
    ShowMessageBox(pszMessage, LoadString(AFX_IDS_APP_TITLE), MB_OK | MB_ICONEXCLAMATION);
    pEdit->setFocus();
    pEdit->selectAll();
    return false;
}
} // namespace

void DDX_SetInt(QLineEdit* pEdit, int nValue) { pEdit->setText(QString::number(nValue)); }

// Six digits hide float noise: 0.1f widens to 0.10000000149 but shows as 0.1.
void DDX_SetFloat(QLineEdit* pEdit, float fValue)
{
    // Qt's number formatting ignores the user's locale, like the parse below.
    pEdit->setText(QString::number(double(fValue), 'g', 6));
}

bool DDX_GetInt(QLineEdit* pEdit, int& nValue)
{
    bool bOk = false;
    const int value = pEdit->text().trimmed().toInt(&bOk, 10);
    if (!bOk)
        return Refuse(pEdit, "Please enter an integer.");
    nValue = value;
    return true;
}

bool DDX_GetFloat(QLineEdit* pEdit, float& fValue)
{
    bool bOk = false;
    const double value = pEdit->text().trimmed().toDouble(&bOk);
    if (!bOk || !std::isfinite(value) || std::fabs(value) > 3.402823466e38)
        return Refuse(pEdit, "Please enter a number.");
    fValue = float(value);
    return true;
}
