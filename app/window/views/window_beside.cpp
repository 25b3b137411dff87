// SPDX-License-Identifier: MIT
#include "window_beside.h"

namespace {

constexpr int kGapToOwner = 8;

} // namespace

void openBeside(QWidget& window, const QWidget& owner, BesideEnd end) {
    if (!window.isVisible()) {
        const QRect frame = owner.frameGeometry();
        // A window never shown yet has not taken its size from its contents.
        const int height = window.testAttribute(Qt::WA_Resized) ? window.frameGeometry().height()
                                                                : window.sizeHint().height();
        const int top = end == BesideEnd::Top ? frame.top() : frame.bottom() + 1 - height;
        window.move(frame.right() + 1 + kGapToOwner, top);
    }
    window.show();
    window.raise();
}
