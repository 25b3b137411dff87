// SPDX-License-Identifier: MIT
// Anchors: a control keeps its distances to the chosen edges of its parent as the parent is
// resized, stretching where it is anchored to two opposite edges.
#pragma once

#include <QWidget>
#include <initializer_list>

enum class TAnchorKind { akLeft, akTop, akRight, akBottom };

// The distances are those of the moment the anchors are set; a control with no anchor to an axis
// keeps its place on that axis.
void setAnchors(QWidget* control, std::initializer_list<TAnchorKind> anchors);
