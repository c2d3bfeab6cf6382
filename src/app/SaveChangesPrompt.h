#pragma once
// "Save changes to NAME?" before a modified image would be lost (Exit, New, Open), through RunModal.
#include <QString>

class QWidget;

enum class ESaveChoice { Save, Discard, Cancel };

// A box closed without a button (Escape, the window's close button) is Cancel.
ESaveChoice AskSaveChanges(QWidget* pOwner, const QString& strName);
