// SPDX-License-Identifier: MIT
// Anchored controls keep their distances to the anchored edges of a parent that is resized.
#include "anchors.h"

#include <QApplication>
#include <gtest/gtest.h>

namespace anchors_test {
namespace {

TEST(Anchors, KeepTheDistancesToTheAnchoredEdgesAsTheParentIsResized) {
    using enum TAnchorKind;
    const QRect designed(20, 289, 116, 24);
    const struct {
        const char* name;
        std::initializer_list<TAnchorKind> anchors;
        QRect grown;  // the parent 100 px wider and 50 px taller
        QRect shrunk; // the parent 10 px narrower and 5 px lower
    } cases[] = {
        {"none", {}, designed, designed},
        {"left and top", {akLeft, akTop}, designed, designed},
        {"left and bottom", {akLeft, akBottom}, QRect(20, 339, 116, 24), QRect(20, 284, 116, 24)},
        {"top and right", {akTop, akRight}, QRect(120, 289, 116, 24), QRect(10, 289, 116, 24)},
        {"left, top and right",
         {akLeft, akTop, akRight},
         QRect(20, 289, 216, 24),
         QRect(20, 289, 106, 24)},
        {"all four",
         {akLeft, akTop, akRight, akBottom},
         QRect(20, 289, 216, 74),
         QRect(20, 289, 106, 19)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget parent;
        parent.resize(532, 318);
        auto* control = new QWidget(&parent);
        control->setGeometry(designed);
        setAnchors(control, c.anchors);
        parent.show();
        QApplication::processEvents();

        parent.resize(632, 368);
        QApplication::processEvents();
        EXPECT_EQ(control->geometry(), c.grown);

        parent.resize(522, 313);
        QApplication::processEvents();
        EXPECT_EQ(control->geometry(), c.shrunk);
    }
}

} // namespace
} // namespace anchors_test
