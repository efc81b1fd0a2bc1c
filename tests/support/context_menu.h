// The entries of the menu a right-click on a control opens, for the window tests: the menu is read
// and closed as soon as it shows. Qt Widgets (header only; the window tests link Qt).
#pragma once

#include <QAbstractScrollArea>
#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QStringList>
#include <QTimer>
#include <QWidget>

namespace goods::test {

// The texts of the menu's entries, separators left out; empty when no menu opened.
inline QStringList contextMenuEntries(QWidget& control) {
    QWidget* target = &control;
    // A list takes its clicks on its viewport.
    if (auto* view = qobject_cast<QAbstractScrollArea*>(target)) target = view->viewport();
    QStringList entries;
    // Runs inside the menu's own event loop, once it shows.
    QTimer::singleShot(0, target, [&entries] {
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            for (const QAction* action : menu->actions()) {
                if (!action->isSeparator()) entries << action->text();
            }
            menu->close();
        }
    });
    const QPoint at(5, 5);
    QContextMenuEvent click(QContextMenuEvent::Mouse, at, target->mapToGlobal(at));
    QApplication::sendEvent(target, &click);
    return entries;
}

}  // namespace goods::test
