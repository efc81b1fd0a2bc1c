// What a grown window does to one of its controls, for the window tests' tables of anchoring.
#pragma once

#include <QRect>
#include <QSize>
#include <QTest>
#include <QWidget>

namespace goods::test {

// Where a control sits in its window, through any group boxes between them.
inline QRect placeInWindow(const QWidget& window, const QWidget& control) {
    return {control.mapTo(&window, QPoint(0, 0)), control.size()};
}

// `before` and `after` are the control's places in its window before and after the window grew
// by `growth`. Along each axis, a control anchored to both edges grows by the window's growth;
// anchored to the far edge (right, bottom) it keeps its distance to it; otherwise it keeps its
// distance to the near edge and its size.
inline void verifyAnchored(const QRect& before, const QRect& after, const QSize& windowBefore, Qt::Edges edges,
                           const QSize& growth) {
    const bool left = edges.testFlag(Qt::LeftEdge);
    const bool right = edges.testFlag(Qt::RightEdge);
    const bool top = edges.testFlag(Qt::TopEdge);
    const bool bottom = edges.testFlag(Qt::BottomEdge);
    const QSize windowAfter = windowBefore + growth;

    QCOMPARE(after.width(), before.width() + (left && right ? growth.width() : 0));
    QCOMPARE(after.height(), before.height() + (top && bottom ? growth.height() : 0));
    if (right) {
        QCOMPARE(windowAfter.width() - (after.x() + after.width()),
                 windowBefore.width() - (before.x() + before.width()));
    }
    if (left || !right) QCOMPARE(after.x(), before.x());
    if (bottom) {
        QCOMPARE(windowAfter.height() - (after.y() + after.height()),
                 windowBefore.height() - (before.y() + before.height()));
    }
    if (top || !bottom) QCOMPARE(after.y(), before.y());
}

}  // namespace goods::test
