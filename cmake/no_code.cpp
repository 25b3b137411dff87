// SPDX-License-Identifier: MIT
// Compiled only so that the headers every library of a one-piece build shares are precompiled.
