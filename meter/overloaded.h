// SPDX-License-Identifier: MIT
// One visitor made of several lambdas, for taking each kind of the socket's events in turn.
#pragma once

template <class... Ts> struct Overloaded : Ts... { using Ts::operator()...; };
// Clang before 17 deduces an aggregate's arguments only with a guide.
template <class... Ts> Overloaded(Ts...) -> Overloaded<Ts...>;
