#pragma once
// CEditToolBar, the main toolbar (toolbar 128): flat buttons with tooltips and fly-by prompts in the
// status bar, dockable on any side.
#include <QAction>
#include <QHash>
#include <QToolBar>

#include <functional>

class CEditToolBar : public QToolBar {
    Q_OBJECT
public:
    explicit CEditToolBar(QWidget* pParent = nullptr);

    // Builds the buttons of the toolbar resource. Pressing a button calls onCommand with its id;
    // the mouse entering a button calls onPrompt with its id, leaving it with 0.
    bool LoadToolBar(int nResourceId, std::function<void(int)> onCommand, std::function<void(int)> onPrompt);

    QAction* ActionOf(int nId) const { return m_actions.value(nId); }
    // The button of a command, or nullptr when the toolbar has none.
    QWidget* ButtonOf(int nId) const;
    const QHash<int, QAction*>& Actions() const { return m_actions; }

protected:
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;

private:
    QHash<int, QAction*> m_actions;
    QHash<QObject*, int> m_buttonIds;
    std::function<void(int)> m_onPrompt;
};
