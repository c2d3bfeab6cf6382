#pragma once
// Dialog data exchange as the program's dialogs use it: values to controls on initialisation, and
// back with validation on OK. A text that is not a number is refused with a message and the focus
// goes back into that box.
#include <QLineEdit>

// Shows the value: integers as typed, floats with six significant digits, trailing zeros dropped.
void DDX_SetInt(QLineEdit* pEdit, int nValue);
void DDX_SetFloat(QLineEdit* pEdit, float fValue);

// Reads the box into the value. On a bad text shows "Please enter an integer." or "Please enter a
// number." (caption: the application title), puts the focus into the box, leaves the value unchanged
// and returns false.
bool DDX_GetInt(QLineEdit* pEdit, int& nValue);
bool DDX_GetFloat(QLineEdit* pEdit, float& fValue);
