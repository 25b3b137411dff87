// SPDX-License-Identifier: MIT
// A bar of the present power against the peak, filled in the palette's highlight colour: two
// rectangles, cheap enough to draw again for every reading.
#pragma once

#include <QWidget>

class PeakBar : public QWidget {
public:
    static constexpr int kSteps = 1000;

    explicit PeakBar(QWidget* parent);

    int value() const { return m_value; }
    // 0 to kSteps; repaints only when it changes.
    void setValue(int value);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_value = 0;
};
