// The top-level widget of a dialog. It turns what Qt reports (close box, keys, timers, paint,
// right-click) into the window messages the dialog's message map expects.
#pragma once

#include <QWidget>

struct AfxWindow;

class DialogWidget : public QWidget {
public:
    explicit DialogWidget(AfxWindow* window);
    // The window is going away: no more messages are sent for this widget.
    void Detach() { m_window = nullptr; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void Send(unsigned message, std::uintptr_t wParam, std::intptr_t lParam);
    unsigned DefaultButtonId() const;

    AfxWindow* m_window;
};
