// SPDX-License-Identifier: MIT
// Reading the token file with care and checking what a request shows against it.
#include "web_access.h"

#include "system_error_text.h"
#include "web_address.h"

#include <QFile>
#include <algorithm>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Spaces, control bytes, DEL and bytes above 0x7F fail, so 0x21 ('!') to 0x7E ('~') is the range
// that passes. The cast matters where char is signed: 0xC3 would otherwise be negative. An empty
// text passes here; readWebToken() turns it away afterwards by its length.
bool isTokenText(QByteArrayView text) {
    return std::all_of(text.begin(), text.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u > 0x20 && u < 0x7F;
    });
}

// The file opened once and its mode checked on what was opened, so that it cannot be swapped
// between the check and the read. Opened without waiting: a FIFO would otherwise hold the program
// in open() until a writer came, deaf to the signals that would end it.
QByteArray readOwnersOnlyFile(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        throw WebTokenError(
            QStringLiteral("Cannot read the token file %1: %2.").arg(path, systemErrorText(errno)));
    }
    struct stat status {};
    QByteArray content;
    // The outcome is kept instead of throwing at once, so that the descriptor is closed in one
    // place before either refusal below. The content is read after the mode has passed.
    const bool statted = ::fstat(fd, &status) == 0;
    if (statted && S_ISREG(status.st_mode) && (status.st_mode & (S_IRWXG | S_IRWXO)) == 0) {
        char buffer[1024];
        ssize_t got = 0;
        // The size is tested after each append, so reading goes on until the content is past the
        // limit, not merely at it. A token of 4096 characters fills four buffers and a fifth read
        // still fetches its line end; a huge file stops after at most 5120 bytes, enough for
        // readWebToken() to see that it is too long.
        while ((got = ::read(fd, buffer, sizeof buffer)) > 0 &&
               content.size() <= kMaxWebTokenChars) {
            content.append(buffer, got);
        }
    }
    ::close(fd);
    if (!statted || !S_ISREG(status.st_mode)) {
        throw WebTokenError(QStringLiteral("The token file %1 is not a regular file.").arg(path));
    }
    // Any group or other bit refuses the file, not just the read bits: 0600 and 0400 pass, 0640
    // and 0601 do not.
    if ((status.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
        throw WebTokenError(
            QStringLiteral("The token file %1 may be read by others than its owner: make it "
                           "private with chmod 600.")
                .arg(path));
    }
    return content;
}

std::optional<QByteArray> bearerToken(const HttpRequest& request) {
    const std::optional<QByteArray> authorization = request.header("authorization");
    constexpr QByteArrayView kScheme = "bearer ";
    // The scheme's name is case-insensitive, as every HTTP authentication scheme's.
    if (!authorization ||
        authorization->left(kScheme.size()).compare(kScheme, Qt::CaseInsensitive) != 0) {
        return std::nullopt;
    }
    return authorization->sliced(kScheme.size()).trimmed();
}

std::optional<QByteArray> cookieToken(const HttpRequest& request) {
    for (const auto& [name, value] : request.headers) {
        if (name != "cookie") {
            continue;
        }
        // A cookie header holds several pairs, as in "a=1; laserpower_token=XYZ". The first pair
        // with the right name decides, even if its value turns out wrong. The value runs from the
        // first '=' to the end of the pair, so a token that has '=' in it comes back whole.
        for (const QByteArray& pair : value.split(';')) {
            const QByteArray cookie = pair.trimmed();
            const qsizetype equals = cookie.indexOf('=');
            if (equals > 0 && QByteArrayView(cookie).first(equals) == kWebTokenCookie) {
                return cookie.sliced(equals + 1);
            }
        }
    }
    return std::nullopt;
}

bool shows(const std::optional<QByteArray>& given, const QByteArray& token) {
    return given && sameSecret(*given, token);
}

} // namespace

// At most one line feed is taken off and then at most one carriage return, in that order, so
// "TOKEN\r\n" and "TOKEN\n" both give TOKEN. A second line leaves a line feed inside the text,
// which isTokenText() refuses.
QByteArray readWebToken(const QString& path) {
    QByteArray token = readOwnersOnlyFile(path);
    if (token.endsWith('\n')) {
        token.chop(1);
    }
    if (token.endsWith('\r')) {
        token.chop(1);
    }
    if (token.size() > kMaxWebTokenChars || !isTokenText(token)) {
        throw WebTokenError(
            QStringLiteral("The token file %1 must hold one line of visible ASCII characters, no "
                           "spaces, at most %2.")
                .arg(path)
                .arg(kMaxWebTokenChars));
    }
    if (token.size() < kMinWebTokenChars) {
        throw WebTokenError(
            QStringLiteral("The token in %1 is shorter than %2 characters; make one with "
                           "\"openssl rand -hex 32\".")
                .arg(path)
                .arg(kMinWebTokenChars));
    }
    return token;
}

void requireTokenBeyondThisMachine(const QHostAddress& address, bool tokenGiven,
                                   const QString& howGiven) {
    if (tokenGiven || staysOnThisMachine(address)) {
        return;
    }
    throw WebTokenError(QStringLiteral("%1 can be reached from other machines, so it needs a "
                                       "token: %2 that only you may read, holding a secret of at "
                                       "least %3 characters.")
                            .arg(address.toString(), howGiven)
                            .arg(kMinWebTokenChars));
}

bool sameSecret(QByteArrayView given, QByteArrayView secret) {
    // Every byte of the secret is compared, whatever the guess's length, and the outcome is read
    // once at the end.
    unsigned difference = given.size() == secret.size() ? 0U : 1U;
    for (qsizetype i = 0; i < secret.size(); ++i) {
        const char guessed = i < given.size() ? given[i] : '\0';
        difference |= static_cast<unsigned char>(guessed ^ secret[i]);
    }
    // An empty secret matches nothing, not even an empty guess.
    return difference == 0 && !secret.isEmpty();
}

WebAccessVerdict webAccess(const HttpRequest& request, const std::optional<QByteArray>& token) {
    if (!token || shows(bearerToken(request), *token) || shows(cookieToken(request), *token)) {
        return WebAccessVerdict::Allowed;
    }
    // The address comes last: a request that also shows the token in its header or cookie is
    // plainly Allowed and needs no redirect. The token is known to be set here, since its absence
    // returned above.
    if (shows(queryParameter(request.query, "token"), *token)) {
        return WebAccessVerdict::AllowedFromAddress;
    }
    return WebAccessVerdict::Refused;
}
