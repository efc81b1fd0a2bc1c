/*
 * Keeps laid-out controls at their recorded distances from the parent edges they are anchored to.
 * The constructor records each control's place and its parent's size once. Each resize of the
 * window then reaches the event filter, which recomputes the places from those records and not
 * from the previous result, so repeated resizing adds up no error. Records are sorted by depth
 * because placing a parent changes the size its children are measured against.
 */
#include "common/ui/anchored_geometry.h"

#include <QEvent>
#include <QWidget>

#include <algorithm>

namespace goods::ui {

namespace {

int depthBelow(const QWidget* control, const QWidget* window) {
    int depth = 0;
    for (const QWidget* up = control; up != nullptr && up != window; up = up->parentWidget()) ++depth;
    return depth;
}

// One axis: the start and length of a control whose parent is grown by `growth`.
std::pair<int, int> along(int start, int length, int growth, bool nearEdge, bool farEdge) {
    // With start 10, length 100 and growth 40, both edges give 10 and 140, the far edge alone
    // gives 50 and 100.
    if (nearEdge && farEdge) return {start, length + growth};
    if (farEdge) return {start + growth, length};
    return {start, length};
}

}  // namespace

AnchoredGeometry::AnchoredGeometry(QWidget& window, std::initializer_list<Anchor> anchors)
    : QObject(&window), window_(window) {
    // Each control must already have a parent, whose size is read here unchecked.
    for (const Anchor& anchor : anchors) {
        placed_.push_back(
            {anchor.control, anchor.edges, anchor.control->geometry(), anchor.control->parentWidget()->size()});
    }
    // A group box is sized before the controls inside it are placed by its new size.
    std::stable_sort(placed_.begin(), placed_.end(), [&](const Placed& a, const Placed& b) {
        return depthBelow(a.control, &window_) < depthBelow(b.control, &window_);
    });
    window_.setMinimumSize(window_.size());
    window_.installEventFilter(this);
}

void AnchoredGeometry::apply() {
    for (const Placed& control : placed_) {
        const QSize growth = control.control->parentWidget()->size() - control.parentSize;
        const auto [x, width] = along(control.place.x(), control.place.width(), growth.width(),
                                      control.edges.testFlag(Qt::LeftEdge), control.edges.testFlag(Qt::RightEdge));
        const auto [y, height] = along(control.place.y(), control.place.height(), growth.height(),
                                       control.edges.testFlag(Qt::TopEdge), control.edges.testFlag(Qt::BottomEdge));
        control.control->setGeometry(x, y, width, height);
    }
}

bool AnchoredGeometry::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &window_ && event->type() == QEvent::Resize) apply();
    return QObject::eventFilter(watched, event);
}

}  // namespace goods::ui
