// The window's system menu, kept by the framework and shown on a right-click or Alt+Space.
#include "AfxWindow.h"

#include <QAction>
#include <QMenu>

void AfxShowSystemMenu(AfxWindow* window, const QPoint& globalPos)
{
    QMenu menu;
    for (const CMenu::Item& item : window->systemMenu.Items()) {
        if (item.flags & MF_SEPARATOR) {
            menu.addSeparator();
            continue;
        }
        QAction* action = menu.addAction(QString::fromStdString(item.text.str()));
        action->setData(item.id);
        if (item.id == SC_RESTORE)
            action->setEnabled(window->widget && window->widget->isMinimized());
    }
    QAction* chosen = menu.exec(globalPos);
    // The window may have gone while the menu was open.
    if (chosen && window->widget && window->wnd)
        window->Wnd()->SendMessage(WM_SYSCOMMAND, chosen->data().toUInt(), 0);
}
