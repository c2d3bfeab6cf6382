#pragma once
// A pane of the status bar: a sunken box with one line of text. Setting the text is cheap; the
// frame decides when it is painted.
#include <QString>
#include <QWidget>

class CStatusPane : public QWidget {
    Q_OBJECT
public:
    explicit CStatusPane(QWidget* pParent = nullptr);

    void SetText(const QString& strText);
    const QString& Text() const { return m_strText; }
    // Keeps the pane wide enough for this text (the fixed panes right of the message pane).
    void SetFixedWidthFor(const QString& strText);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* pEvent) override;

private:
    QString m_strText;
};
