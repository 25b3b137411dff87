// SPDX-License-Identifier: MIT
// The real laserpower program started with a subcommand, with no display, its ports in a
// temporary folder where the tests link their simulated meters, and its journals in another.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>
#include <initializer_list>
#include <memory>

struct CliResult {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
    qint64 elapsedMs = 0;
};

class CliProgram {
public:
    CliProgram() {
        EXPECT_TRUE(m_folder.isValid());
        EXPECT_TRUE(QDir().mkpath(portsDir()));
    }

    QString portsDir() const { return m_folder.filePath(QStringLiteral("ports")); }
    QString stateHome() const { return m_folder.filePath(QStringLiteral("state")); }
    QString journalFolder() const { return stateHome() + QStringLiteral("/laserpower"); }
    QString file(const QString& name) const { return m_folder.filePath(name); }
    // Where its programs serve the meters they hold: XDG_RUNTIME_DIR, 0700 as made.
    QString runtimeDir() const { return m_folder.path(); }

    QProcessEnvironment environment() const {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("DISPLAY"));
        environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
        environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
        environment.insert(QStringLiteral("LASERPOWER_PORTS_DIR"), portsDir());
        environment.insert(QStringLiteral("XDG_STATE_HOME"), stateHome());
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeDir());
        return environment;
    }

    // Started and left running; the caller waits for it.
    std::unique_ptr<QProcess> start(const QStringList& arguments) const {
        auto process = std::make_unique<QProcess>();
        process->setProcessEnvironment(environment());
        process->start(QStringLiteral(LASERPOWER_PROGRAM), arguments);
        EXPECT_TRUE(process->waitForStarted(5000));
        return process;
    }

    // Run to its end, at most `timeoutMs`.
    CliResult run(const QStringList& arguments, int timeoutMs = 15000) const {
        QElapsedTimer timer;
        timer.start();
        const std::unique_ptr<QProcess> process = start(arguments);
        return finish(*process, timer, timeoutMs);
    }

    static CliResult finish(QProcess& process, const QElapsedTimer& timer, int timeoutMs = 15000) {
        const bool ended = process.waitForFinished(timeoutMs);
        EXPECT_TRUE(ended) << "the program did not end within " << timeoutMs << " ms";
        if (!ended) {
            process.kill();
            process.waitForFinished();
        }
        CliResult result;
        result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        result.out = process.readAllStandardOutput();
        result.err = process.readAllStandardError();
        result.elapsedMs = timer.elapsed();
        return result;
    }

    // A shell command line with $LP standing for the program, in the program's environment.
    CliResult shell(const QString& commandLine, int timeoutMs = 15000) const {
        QElapsedTimer timer;
        timer.start();
        QProcess process;
        QProcessEnvironment environment = this->environment();
        environment.insert(QStringLiteral("LP"), QStringLiteral(LASERPOWER_PROGRAM));
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), commandLine});
        EXPECT_TRUE(process.waitForStarted(5000));
        return finish(process, timer, timeoutMs);
    }

private:
    QTemporaryDir m_folder;
};

// Readable failure output.
inline std::string text(const QByteArray& bytes) {
    return bytes.toStdString();
}

// The lines of a program's output, without their line feeds.
inline QList<QByteArray> outputLines(const QByteArray& out) {
    QList<QByteArray> all = out.split('\n');
    if (!all.isEmpty() && all.back().isEmpty()) {
        all.pop_back();
    }
    return all;
}

// The words of a command line.
inline QStringList words(std::initializer_list<const char*> list) {
    QStringList result;
    for (const char* word : list) {
        result << QString::fromUtf8(word);
    }
    return result;
}

// Runs watch until `lineCount` lines are out, then stops it with `signal`.
inline CliResult watchFor(const CliProgram& program, const QStringList& options, int lineCount,
                          int signal = SIGTERM) {
    QElapsedTimer timer;
    timer.start();
    const std::unique_ptr<QProcess> process =
        program.start(QStringList{QStringLiteral("watch")} + options);
    QByteArray seen;
    while (outputLines(seen).size() < lineCount && timer.elapsed() < 10000) {
        process->waitForReadyRead(200);
        seen += process->readAllStandardOutput();
    }
    ::kill(static_cast<pid_t>(process->processId()), signal);
    CliResult result = CliProgram::finish(*process, timer);
    result.out.prepend(seen);
    return result;
}
