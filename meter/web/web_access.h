// SPDX-License-Identifier: MIT
// Who may see the web page and its feeds: anyone on this machine when it listens on loopback
// alone, and beyond it only whoever shows the secret token.
#pragma once

#include "exceptions.h"
#include "http_request.h"

#include <QByteArray>
#include <QHostAddress>
#include <QString>
#include <optional>

// The shortest secret accepted: guessing one of 32 random characters is out of reach.
inline constexpr qsizetype kMinWebTokenChars = 32;
inline constexpr qsizetype kMaxWebTokenChars = 4096;
// The cookie a browser keeps the token in once it has shown it in the address.
inline constexpr QByteArrayView kWebTokenCookie = "laserpower_token";

// The token cannot be used: its file is missing, readable by others, too short or not one line;
// or there is none where one is needed.
class WebTokenError : public Exception {
public:
    using Exception::Exception;
};

// Refused with WebTokenError when other machines can reach `address` and no token is given: the
// rule of serve --http and of the window's web page alike. `howGiven` is how the refused one
// gives a token ("--http-token FILE"), for the message.
void requireTokenBeyondThisMachine(const QHostAddress& address, bool tokenGiven,
                                   const QString& howGiven);

// The token in `path`: its one line, without the line feed. Refused with WebTokenError, saying
// why without ever showing the token, unless only the file's owner may read it and the token is
// at least kMinWebTokenChars visible ASCII characters.
QByteArray readWebToken(const QString& path);

// Whether the two are the same, in a time that depends on their lengths alone, so that timing
// answers does not tell how much of a guess was right.
bool sameSecret(QByteArrayView given, QByteArrayView secret);

enum class WebAccessVerdict {
    Allowed,
    // The token came in the address: the browser gets it as a cookie and is sent on to the
    // address without it, so that it stays out of the history and out of the page's links.
    AllowedFromAddress,
    Refused,
};

// Without a token every request is allowed; with one, a request needs it as
// "Authorization: Bearer TOKEN" (the scheme's name in any case), in the cookie or as the
// address's "token" parameter.
WebAccessVerdict webAccess(const HttpRequest& request, const std::optional<QByteArray>& token);
