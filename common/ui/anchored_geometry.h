// Windows whose controls sit at fixed places and still grow: each control keeps its distances to
// the edges of its parent it is anchored to. Anchored to both edges of an axis, it grows with its
// parent along that axis; to the far edge only, it moves with it; otherwise it stays.
#pragma once

#include <QObject>
#include <QRect>
#include <QSize>

#include <initializer_list>
#include <vector>

class QWidget;

namespace goods::ui {

inline constexpr Qt::Edges topLeft = Qt::TopEdge | Qt::LeftEdge;
inline constexpr Qt::Edges topRight = Qt::TopEdge | Qt::RightEdge;
inline constexpr Qt::Edges bottomLeft = Qt::BottomEdge | Qt::LeftEdge;
inline constexpr Qt::Edges bottomRight = Qt::BottomEdge | Qt::RightEdge;
inline constexpr Qt::Edges topWide = Qt::TopEdge | Qt::LeftEdge | Qt::RightEdge;
inline constexpr Qt::Edges bottomWide = Qt::BottomEdge | Qt::LeftEdge | Qt::RightEdge;
inline constexpr Qt::Edges allEdges = Qt::TopEdge | Qt::LeftEdge | Qt::RightEdge | Qt::BottomEdge;

struct Anchor {
    QWidget* control;
    Qt::Edges edges;
};

class AnchoredGeometry final : public QObject {
public:
    // Takes the controls' places and the window's size as they are now, the size the window was
    // laid out for, which becomes its minimum: below it the distances could not be kept. Controls
    // not named stay where they are. The controls are inside window, at any depth.
    AnchoredGeometry(QWidget& window, std::initializer_list<Anchor> anchors);

    // Places every control for its parent's current size; done on each resize of the window.
    void apply();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Placed {
        QWidget* control;
        Qt::Edges edges;
        QRect place;       // in its parent, at the laid-out size
        QSize parentSize;  // the parent's size then
    };

    QWidget& window_;
    std::vector<Placed> placed_;  // parents before their children
};

}  // namespace goods::ui
