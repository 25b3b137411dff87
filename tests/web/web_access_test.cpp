// SPDX-License-Identifier: MIT
// The token beyond this machine: needed there alone, its file taken only when no one else may
// read it and the secret is long enough, the refusal saying why and never showing it, and a
// request showing it in one of the three ways a client can.
#include "web_access.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace web_access_test {
namespace {

// Follows a token from its file to its use: reading it, demanding it for an address others can
// reach, comparing it and finding it in a request. The file tests write through the TokenFile
// fixture and hand the path to the reader; the request tests run a head through the parser first.
// A refused file or address arrives as a WebTokenError, a refused request as a verdict. This
// secret has 39 bytes, above the minimum of 32, and the cases cut, lengthen or alter it.
const QByteArray kToken = "0123456789abcdef0123456789abcdef-secret";

// GoogleTest builds a new fixture for each test, so each starts with an empty folder, deleted
// along with the fixture.
class TokenFile : public testing::Test {
protected:
    QString write(const QByteArray& content, mode_t mode) {
        const QString path = m_folder.filePath(QStringLiteral("token"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
        file.close();
        // Set by chmod because the umask does not filter it, as it does the mode of a newly
        // created file, so 0660 arrives as 0660.
        EXPECT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0);
        return path;
    }

    QTemporaryDir m_folder;
};

// A closing \n or \r\n is dropped, so a line ending in the file does not become part of the token.
TEST_F(TokenFile, IsTakenWhenOnlyItsOwnerMayReadIt) {
    EXPECT_EQ(readWebToken(write(kToken + '\n', 0600)), kToken);
    EXPECT_EQ(readWebToken(write(kToken, 0400)), kToken);
    EXPECT_EQ(readWebToken(write(kToken + "\r\n", 0600)), kToken);
}

TEST_F(TokenFile, IsRefusedSayingWhyWithoutShowingTheSecret) {
    // Each group or other read bit is enough for a refusal, and 31 characters are one too few. The
    // two-line content also has a space, yet its expected reason is the line count, so that one
    // has to win over the complaint about visible ASCII.
    const struct {
        QByteArray content;
        mode_t mode;
        const char* why;
    } cases[] = {
        {kToken, 0640, "chmod 600"},
        {kToken, 0604, "chmod 600"},
        {kToken, 0660, "chmod 600"},
        {kToken.left(31), 0600, "shorter than 32"},
        {kToken + " and more", 0600, "visible ASCII"},
        {kToken + "\nsecond line", 0600, "one line"},
        {"", 0600, "shorter than 32"},
    };
    for (const auto& each : cases) {
        // Returning normally is the failure here. ADD_FAILURE lets the loop go on to the remaining
        // cases.
        try {
            readWebToken(write(each.content, each.mode));
            ADD_FAILURE() << "taken: " << each.content.toStdString();
        } catch (const WebTokenError& error) {
            const std::string message = error.what();
            EXPECT_NE(message.find(each.why), std::string::npos) << message;
            // Looking for the first 16 characters also catches a message that quotes just the
            // beginning, and they are present in the content cut to 31.
            EXPECT_EQ(message.find(kToken.left(16).toStdString()), std::string::npos) << message;
        }
    }
    const struct {
        QString path;
        const char* why;
    } files[] = {
        {m_folder.filePath(QStringLiteral("missing")), "missing: No such file or directory"},
        {m_folder.path(), "is not a regular file"},
    };
    for (const auto& each : files) {
        try {
            readWebToken(each.path);
            ADD_FAILURE() << "taken: " << each.path.toStdString();
        } catch (const WebTokenError& error) {
            EXPECT_NE(std::string(error.what()).find(each.why), std::string::npos) << error.what();
        }
    }
}

TEST(TokenBeyondThisMachine, IsNeededWhereOtherMachinesCanReachTheServer) {
    const struct {
        QHostAddress address;
        bool tokenGiven;
        bool refused;
    } cases[] = {
        {QHostAddress(QStringLiteral("127.0.0.1")), false, false},
        {QHostAddress(QStringLiteral("::1")), false, false},
        {QHostAddress(QStringLiteral("0.0.0.0")), false, true},
        {QHostAddress(QStringLiteral("::")), false, true},
        {QHostAddress(QStringLiteral("192.168.1.20")), false, true},
        {QHostAddress(QStringLiteral("0.0.0.0")), true, false},
    };
    for (const auto& each : cases) {
        const QString address = each.address.toString();
        try {
            requireTokenBeyondThisMachine(each.address, each.tokenGiven,
                                          QStringLiteral("--http-token FILE"));
            EXPECT_FALSE(each.refused) << address.toStdString();
        } catch (const WebTokenError& error) {
            EXPECT_TRUE(each.refused) << address.toStdString();
            // Compared as a whole, so the address and the option text passed in above must both
            // appear in it unchanged.
            EXPECT_EQ(error.Message(),
                      address + QStringLiteral(" can be reached from other machines, so it needs a "
                                               "token: --http-token FILE that only you may read, "
                                               "holding a secret of at least 32 characters."));
        }
    }
}

TEST(SameSecret, HoldsForTheSameBytesAlone) {
    EXPECT_TRUE(sameSecret(kToken, kToken));
    EXPECT_FALSE(sameSecret(kToken.left(kToken.size() - 1), kToken));
    EXPECT_FALSE(sameSecret(kToken + 'x', kToken));
    // Changed on a copy, as replace() edits the array it is called on. The first byte differs here
    // and the last one below, so a comparison that skips either end is caught.
    EXPECT_FALSE(sameSecret(QByteArray(kToken).replace(0, 1, "X"), kToken));
    EXPECT_FALSE(sameSecret(QByteArray(kToken).replace(kToken.size() - 1, 1, "X"), kToken));
    EXPECT_FALSE(sameSecret("", kToken));
    EXPECT_FALSE(sameSecret("", ""));
}

// The head must end in \r\n, since the Host line and the blank line that completes it are appended
// directly.
HttpRequest request(const QByteArray& head) {
    const ParsedHttpHead parsed = parseHttpRequestHead(head + "Host: 127.0.0.1\r\n\r\n");
    EXPECT_EQ(parsed.status, HttpHeadStatus::Complete) << head.toStdString();
    return parsed.request;
}

TEST(WebAccess, AsksForTheTokenInOneOfThreeWays) {
    // The scheme matches in any letter case but needs its space. The cookie may stand among
    // others, but its name must match whole. A token in the query has a verdict of its own, which
    // tells it from the two header ways.
    const struct {
        QByteArray head;
        WebAccessVerdict verdict;
    } cases[] = {
        {"GET / HTTP/1.1\r\n", WebAccessVerdict::Refused},
        {"GET / HTTP/1.1\r\nAuthorization: Bearer " + kToken + "\r\n", WebAccessVerdict::Allowed},
        {"GET / HTTP/1.1\r\nAuthorization: Bearer " + kToken + "x\r\n", WebAccessVerdict::Refused},
        {"GET / HTTP/1.1\r\nAuthorization: bearer " + kToken + "\r\n", WebAccessVerdict::Allowed},
        {"GET / HTTP/1.1\r\nAuthorization: BEARER " + kToken + "\r\n", WebAccessVerdict::Allowed},
        {"GET / HTTP/1.1\r\nAuthorization: Bearer" + kToken + "\r\n", WebAccessVerdict::Refused},
        {"GET / HTTP/1.1\r\nAuthorization: Basic " + kToken + "\r\n", WebAccessVerdict::Refused},
        {"GET / HTTP/1.1\r\nCookie: a=b; laserpower_token=" + kToken + "; c=d\r\n",
         WebAccessVerdict::Allowed},
        {"GET / HTTP/1.1\r\nCookie: laserpower_token=wrong\r\n", WebAccessVerdict::Refused},
        {"GET / HTTP/1.1\r\nCookie: xlaserpower_token=" + kToken + "\r\n",
         WebAccessVerdict::Refused},
        {"GET /?token=" + kToken + " HTTP/1.1\r\n", WebAccessVerdict::AllowedFromAddress},
        {"GET /metrics?x=1&token=" + kToken + " HTTP/1.1\r\n",
         WebAccessVerdict::AllowedFromAddress},
        {"GET /?token=" + kToken.left(20) + " HTTP/1.1\r\n", WebAccessVerdict::Refused},
    };
    for (const auto& each : cases) {
        EXPECT_EQ(webAccess(request(each.head), kToken), each.verdict) << each.head.toStdString();
        // Without a token set, each of these heads is plainly Allowed, even one showing a wrong
        // token or carrying it in the query.
        EXPECT_EQ(webAccess(request(each.head), std::nullopt), WebAccessVerdict::Allowed);
    }
}

} // namespace
} // namespace web_access_test
