// SPDX-License-Identifier: MIT
// The colour that covers most of an image: what a component or a region looks like as drawn.
#pragma once

#include <QColor>
#include <QImage>
#include <algorithm>
#include <map>

inline QColor dominantColor(const QImage& image) {
    std::map<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            ++counts[image.pixel(x, y)];
        }
    }
    const auto most = std::max_element(counts.begin(), counts.end(),
                                       [](auto a, auto b) { return a.second < b.second; });
    return QColor(most->first);
}
