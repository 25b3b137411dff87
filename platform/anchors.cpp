// SPDX-License-Identifier: MIT
// Anchors: a control keeps its distances to the chosen edges of its parent as the parent is
// resized, stretching where it is anchored to two opposite edges.
#include "anchors.h"

#include <QEvent>
#include <algorithm>

namespace {

// Where one axis of the control goes when its parent's extent on that axis changes.
struct AxisPlacement {
    int start;
    int length;
};

AxisPlacement placeOnAxis(int start, int length, int growth, bool nearEdge, bool farEdge) {
    if (farEdge && nearEdge) {
        return {start, std::max(0, length + growth)};
    }
    if (farEdge) {
        return {start + growth, length};
    }
    return {start, length};
}

// Lives as the control's child, so it goes with the control; it watches the parent's resizes.
class AnchorKeeper : public QObject {
public:
    AnchorKeeper(QWidget* control, std::initializer_list<TAnchorKind> anchors)
        : QObject(control), m_control(control), m_designed(control->geometry()),
          m_parentSize(control->parentWidget()->size()) {
        for (const TAnchorKind anchor : anchors) {
            m_left = m_left || anchor == TAnchorKind::akLeft;
            m_top = m_top || anchor == TAnchorKind::akTop;
            m_right = m_right || anchor == TAnchorKind::akRight;
            m_bottom = m_bottom || anchor == TAnchorKind::akBottom;
        }
        control->parentWidget()->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Resize && watched == m_control->parentWidget()) {
            follow(m_control->parentWidget()->size());
        }
        return false;
    }

private:
    void follow(QSize parentSize) {
        const QSize growth = parentSize - m_parentSize;
        const AxisPlacement x =
            placeOnAxis(m_designed.x(), m_designed.width(), growth.width(), m_left, m_right);
        const AxisPlacement y =
            placeOnAxis(m_designed.y(), m_designed.height(), growth.height(), m_top, m_bottom);
        m_control->setGeometry(x.start, y.start, x.length, y.length);
    }

    QWidget* m_control;
    QRect m_designed;
    QSize m_parentSize;
    bool m_left = false;
    bool m_top = false;
    bool m_right = false;
    bool m_bottom = false;
};

} // namespace

void setAnchors(QWidget* control, std::initializer_list<TAnchorKind> anchors) {
    new AnchorKeeper(control, anchors);
}
