#pragma once
// The History panel: one line per image of the document's history, the opened file first, then one
// per step in the result label's words. The current image's line is selected; clicking another
// shows that image as Undo and Redo would, and the later lines stay until a new step is made.
#include <QDockWidget>

class CCorvalaView;
class QListWidget;

class CHistoryPanel : public QDockWidget {
    Q_OBJECT
public:
    CHistoryPanel(CCorvalaView& view, QWidget* pParent);

    // Reads the view's history again.
    void Refresh();
    QListWidget* List() const { return m_pList; }
    // The user closed or opened the panel (View > History): it is no longer shown by itself.
    void SetChosenByUser() { m_bUserChose = true; }
    bool ChosenByUser() const { return m_bUserChose; }

private:
    void OnRowClicked(int nRow);

    CCorvalaView& m_view;
    QListWidget* m_pList = nullptr;
    bool m_bUserChose = false;
    bool m_bRefreshing = false;
};
