// SPDX-License-Identifier: MIT
// A run across a lost meter, as the window shows it: the menu while lost and after, the time
// left following the schedule, the gap in the saved file, and the end of the run on time.
#include "run_form.h"

#include <QFile>

namespace run_across_outage_test {
namespace {

using namespace std::chrono_literals;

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

TEST_F(RunAcrossOutage, TheMenuTheTimeLeftAndTheSavedFileShowTheOutage) {
    runThenLoseTheMeter(10, 4000ms);
    EXPECT_FALSE(form->Start1->Enabled()) << "no new run without a meter";
    EXPECT_TRUE(form->Pause1->Enabled());
    EXPECT_TRUE(form->Stop1->Enabled()) << "the run under way can be ended";
    EXPECT_EQ(form->Edit8->text(), "4") << "the time left follows the schedule while lost";

    meter.setFault(SimFault::None);
    runFor(5000ms);
    EXPECT_TRUE(form->Start1->Enabled()) << "the run ended when its time was up";
    EXPECT_EQ(form->Edit8->text(), "0");

    const std::vector<double> times = pointTimes();
    EXPECT_LT(times.size(), 10u) << "points due during the outage are missing";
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
    EXPECT_FALSE(form->Start1->Enabled());
    EXPECT_FALSE(form->Stop1->Enabled());
    EXPECT_TRUE(form->rmsdev_text->Caption().startsWith(" RmsDev:"));
}

} // namespace
} // namespace run_across_outage_test
