// SPDX-License-Identifier: MIT
// A run across a lost meter keeps its schedule in true seconds: points due while the meter is
// lost are missing rather than made up from later readings, each point keeps the time it was
// due, and the run ends on time whatever was missed.
#include "run_form.h"

#include <QFile>

using namespace std::chrono_literals;

namespace {

class RunAcrossOutage : public RunForm {
protected:
    // Interval 1 s and the given points, started now.
    void startRun(int points) {
        type(form->Edit2, "1");
        type(form->Edit7, QString::number(points));
        form->Start1->Click();
        m_start = clock.now();
    }

    double secondsSinceStart() const {
        return std::chrono::duration<double>(clock.now() - m_start).count();
    }

    // Ticks as the running timer would; every reading the meter gives is the moment it is read
    // (seconds since Start, one tick after the query), so each point shows which reading it was
    // taken from.
    void runFor(std::chrono::milliseconds duration) {
        for (auto passed = 0ms; passed < duration; passed += 200ms) {
            clock.advance(200ms);
            std::string reply = cFormat("%.1f", secondsSinceStart() + 0.2);
            reply.resize(13, ' ');
            meter.scriptReply("?pw%", reply);
            tick();
        }
    }

    // A run of the given points, started now, whose meter falls silent 2.6 s in and is lost for
    // the given time (the third silent query makes it lost 1.2 s later).
    void runThenLoseTheMeter(int points, std::chrono::milliseconds silence) {
        startRun(points);
        runFor(2600ms);
        meter.setFault(SimFault::Silent);
        runFor(silence);
        ASSERT_EQ(form->Edit3->text(), " No Connection ");
    }

    std::vector<double> pointTimes() const {
        const auto times = form->Recorder.points().timesSec();
        return {times.begin(), times.end()};
    }

    QStringList savedLines() {
        const QString path = portsDir.filePath("outage.txt");
        dialogs.saveAnswers.push_back(path);
        form->Data1->Click();
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return QString::fromLatin1(file.readAll()).split("\r\n", Qt::SkipEmptyParts);
    }

    Clock::TimePoint m_start;
};

} // namespace

TEST_F(RunAcrossOutage, PointsDueWhileLostAreMissingAndNoneIsMadeUpFromALaterReading) {
    runThenLoseTheMeter(10, 4000ms);
    EXPECT_FALSE(form->Start1->Enabled()) << "no new run without a meter";
    EXPECT_TRUE(form->Pause1->Enabled());
    EXPECT_TRUE(form->Stop1->Enabled()) << "the run under way can be ended";
    EXPECT_EQ(form->Edit8->text(), "4") << "the time left follows the schedule while lost";

    meter.setFault(SimFault::None);
    runFor(5000ms);
    ASSERT_EQ(form->Recorder.state(), RunState::Stopped) << "the run ends when its time is up";
    EXPECT_EQ(form->Recorder.pointsLeft(), 0);
    EXPECT_TRUE(form->Start1->Enabled());

    const auto samples = form->Recorder.points().values();
    const std::vector<double> times = pointTimes();
    ASSERT_EQ(samples.size(), times.size());
    for (std::size_t i = 0; i < samples.size(); ++i) {
        // Point k (due k s into the run, shown at k − 1 s) is a reading from [k s, k + 1 s).
        EXPECT_GE(samples[i], times[i] + 1.0) << "point " << i;
        EXPECT_LT(samples[i], times[i] + 2.0)
            << "point " << i << " was made up from a later reading";
    }
    EXPECT_LT(samples.size(), 10u) << "points due during the outage are missing";
    EXPECT_EQ(times.front(), 0.0);
    EXPECT_EQ(times.back(), 9.0);

    QStringList timeColumn;
    for (const QString& line : savedLines()) {
        timeColumn << line.section("    ", 0, 0);
    }
    QStringList expected;
    for (const double t : times) {
        expected << QString::number(int(t));
    }
    EXPECT_EQ(timeColumn, expected) << "the file's times show the gap";
    EXPECT_FALSE(timeColumn.contains("4")) << "nothing was recorded at 4 s";
}

TEST_F(RunAcrossOutage, ARunEndsOnTimeWhileTheMeterIsLost) {
    runThenLoseTheMeter(5, 3000ms);
    EXPECT_EQ(form->Recorder.state(), RunState::Stopped);
    EXPECT_EQ(form->Edit8->text(), "0");
    EXPECT_EQ(form->Label4->Caption(), "Snd ");
    EXPECT_FALSE(form->Start1->Enabled());
    EXPECT_FALSE(form->Stop1->Enabled());
    EXPECT_EQ(pointTimes(), std::vector<double>({0.0, 1.0}));

    meter.setFault(SimFault::None);
    runFor(2000ms);
    EXPECT_TRUE(form->Start1->Enabled()) << "the menu follows the run again once the meter is back";
    EXPECT_EQ(pointTimes(), std::vector<double>({0.0, 1.0})) << "a finished run stays as it was";
}

TEST_F(RunAcrossOutage, StopEndsARunWhileTheMeterIsLost) {
    runThenLoseTheMeter(100, 2000ms);
    form->Stop1->Click();
    EXPECT_EQ(form->Recorder.state(), RunState::Stopped);
    EXPECT_FALSE(form->Start1->Enabled());
    EXPECT_FALSE(form->Stop1->Enabled());
    EXPECT_TRUE(form->rmsdev_text->Caption().startsWith(" RmsDev:"));
}
