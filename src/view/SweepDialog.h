#pragma once
// Tools > Compare Settings...: a non-modal dialog that picks a command and, for each of its options,
// one value or several (a checkbox per choice, a list or range for numbers and seeds), then runs
// every combination through the view's worker with one progress bar and Cancel, and shows the
// contact sheet.
#include "command/Sweep.h"

#include <QDialog>

#include <string>
#include <vector>

class CCorvalaView;
class QCheckBox;
class QComboBox;
class QFormLayout;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QWidget;

class CSweepDialog : public QDialog {
    Q_OBJECT
public:
    explicit CSweepDialog(CCorvalaView& view, QWidget* pParent = nullptr);

    // The command by its CLI name; false when it is not offered.
    bool SelectCommand(const std::string& strCliName);
    // Sets an option's values as the CLI writes them ("sobel,prewitt", "1..8"): checks those
    // choices, or fills the option's field.
    bool SetOptionValues(const std::string& strOption, const std::string& strValues);
    void SetOnSelection(bool bOnSelection);
    // The request the fields describe; false with the reason.
    bool MakeRequest(CSweepRequest& request, std::string& strError) const;
    void OnRun();
    void OnCancel();
    QProgressBar* Progress() const { return m_pProgress; }
    QString Message() const;
    // Brings the selection checkbox and the last click up to date (on showing).
    void Refresh();

private:
    struct COptionField {
        const COptionDescriptor* pOption = nullptr;
        std::vector<QCheckBox*> choices; // Choice and Mask
        QLineEdit* pEdit = nullptr;      // the other kinds (and a Mask's nine numbers)
    };
    void RebuildOptions();
    void Finished(const std::string& strMessage);

    CCorvalaView& m_view;
    QComboBox* m_pCommand = nullptr;
    QWidget* m_pOptionsBox = nullptr;
    QFormLayout* m_pOptionsLayout = nullptr;
    std::vector<COptionField> m_fields;
    QCheckBox* m_pOnSelection = nullptr;
    QProgressBar* m_pProgress = nullptr;
    QPushButton* m_pRun = nullptr;
    QPushButton* m_pCancel = nullptr;
    QLabel* m_pMessage = nullptr;
};
