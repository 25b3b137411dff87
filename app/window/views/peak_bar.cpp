// SPDX-License-Identifier: MIT
#include "peak_bar.h"

#include <QPainter>
#include <algorithm>

// Paints a framed bar, filled from the left in proportion to a whole number from 0 to kSteps.
// setValue clamps what it is given, so paintEvent can rely on the range.
PeakBar::PeakBar(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumHeight(32);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void PeakBar::setValue(int value) {
    value = std::clamp(value, 0, kSteps);
    if (value != m_value) {
        m_value = value;
        update();
    }
}

void PeakBar::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    // The outline is drawn one pixel beyond the rectangle's width and height, so the rectangle is
    // one smaller to keep it inside the widget.
    const QRect frame = rect().adjusted(0, 0, -1, -1);
    painter.fillRect(rect(), palette().base());
    // Multiplying first, in 64 bits, avoids both overflow and lost fractions: 300 pixels at 500 of
    // 1000 fill 150.
    const int filled = static_cast<int>(static_cast<long long>(frame.width()) * m_value / kSteps);
    painter.fillRect(QRect(frame.left(), frame.top(), filled, frame.height()),
                     palette().highlight());
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawRect(frame);
}
