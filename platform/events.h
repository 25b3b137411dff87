// SPDX-License-Identifier: MIT
// The event types the form binds its handlers to.
#pragma once

#include <QObject>
#include <functional>

using TObject = QObject;

// A handler bound to a component's event; the form wraps each one so no exception reaches Qt.
using TNotifyEvent = std::function<void(TObject* Sender)>;
