// SPDX-License-Identifier: MIT
// The token beyond this machine: its file is taken only when no one else may read it and the
// secret is long enough, the refusal never shows it, and a request shows it in one of the three
// ways a client can.
#include "web_access.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace web_access_test {
namespace {

const QByteArray kToken = "0123456789abcdef0123456789abcdef-secret";

class TokenFile : public testing::Test {
protected:
    QString write(const QByteArray& content, mode_t mode) {
        const QString path = m_folder.filePath(QStringLiteral("token"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
        file.close();
        EXPECT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0);
        return path;
    }

    QTemporaryDir m_folder;
};

TEST_F(TokenFile, IsTakenWhenOnlyItsOwnerMayReadIt) {
    EXPECT_EQ(readWebToken(write(kToken + '\n', 0600)), kToken);
    EXPECT_EQ(readWebToken(write(kToken, 0400)), kToken);
    EXPECT_EQ(readWebToken(write(kToken + "\r\n", 0600)), kToken);
}

TEST_F(TokenFile, IsRefusedSayingWhyWithoutShowingTheSecret) {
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
        try {
            readWebToken(write(each.content, each.mode));
            ADD_FAILURE() << "taken: " << each.content.toStdString();
        } catch (const WebTokenError& error) {
            const std::string message = error.what();
            EXPECT_NE(message.find(each.why), std::string::npos) << message;
            EXPECT_EQ(message.find(kToken.left(16).toStdString()), std::string::npos) << message;
        }
    }
    EXPECT_THROW(readWebToken(m_folder.filePath(QStringLiteral("missing"))), WebTokenError);
    EXPECT_THROW(readWebToken(m_folder.path()), WebTokenError);
}

TEST(SameSecret, HoldsForTheSameBytesAlone) {
    EXPECT_TRUE(sameSecret(kToken, kToken));
    EXPECT_FALSE(sameSecret(kToken.left(kToken.size() - 1), kToken));
    EXPECT_FALSE(sameSecret(kToken + 'x', kToken));
    EXPECT_FALSE(sameSecret(QByteArray(kToken).replace(0, 1, "X"), kToken));
    EXPECT_FALSE(sameSecret(QByteArray(kToken).replace(kToken.size() - 1, 1, "X"), kToken));
    EXPECT_FALSE(sameSecret("", kToken));
    EXPECT_FALSE(sameSecret("", ""));
}

HttpRequest request(const QByteArray& head) {
    const ParsedHttpHead parsed = parseHttpRequestHead(head + "\r\n");
    EXPECT_EQ(parsed.status, HttpHeadStatus::Complete) << head.toStdString();
    return parsed.request;
}

TEST(WebAccess, AsksForTheTokenInOneOfThreeWays) {
    const struct {
        QByteArray head;
        WebAccessVerdict verdict;
    } cases[] = {
        {"GET / HTTP/1.1\r\n", WebAccessVerdict::Refused},
        {"GET / HTTP/1.1\r\nAuthorization: Bearer " + kToken + "\r\n", WebAccessVerdict::Allowed},
        {"GET / HTTP/1.1\r\nAuthorization: Bearer " + kToken + "x\r\n", WebAccessVerdict::Refused},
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
        EXPECT_EQ(webAccess(request(each.head), std::nullopt), WebAccessVerdict::Allowed);
    }
}

} // namespace
} // namespace web_access_test
