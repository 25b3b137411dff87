// SPDX-License-Identifier: MIT
// Whether a request names this server by one of this machine's own names. A page of another site
// whose name is made to resolve to 127.0.0.1 (DNS rebinding) reaches a server on this machine
// from the operator's own browser, as a page of its own site; the browser still names that site
// in the request's Host, and that is where it is told apart.
#pragma once

#include <QByteArrayView>

// "localhost" or a loopback address ("127.0.0.1", "[::1]"), with or without a port: names no
// other site can be given.
bool namesThisMachine(QByteArrayView host);
