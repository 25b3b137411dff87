// SPDX-License-Identifier: MIT
// A meter or cable misbehaving in the middle of a run: the program neither crashes nor hangs,
// shows what happened, and every point already recorded stays intact and can still be saved.
#include "meter_form.h"

#include <QElapsedTimer>
#include <QFile>

namespace meter_faults_test {
namespace {

using namespace std::chrono_literals;

class MeterFaultDuringRun : public MeterForm {
protected:
    void SetUp() override {
        connect();
        passStatus();
        // An interval of 0 records a point at every accepted reading.
        form->Edit2->setText("0");
        form->Start1->Click();
        for (const char* reading : {"10.5", "11.25", "12.125"}) {
            meter.scriptReply("?pw%", reading);
            tick(2);
        }
        meter.clearScriptedReplies();
        ASSERT_EQ(recorded(), std::vector<double>({10.5, 11.25, 12.125}));
    }

    std::vector<double> recorded() const {
        const std::span<const double> samples = form->Recorder.points().values();
        return {samples.begin(), samples.end()};
    }

    // Ticks as the timer would while it runs, and no longer than the bound allows.
    void tickWhileRunning(int count) {
        QElapsedTimer elapsed;
        elapsed.start();
        for (int i = 0; i < count && form->meterBench().ticking(0); ++i) {
            tick();
        }
        EXPECT_LT(elapsed.elapsed(), count * 400) << "a tick is bounded by the read time-out";
    }

    // The recorded points saved through File > Save > Data, as lines of the file.
    QStringList savedLines() {
        const QString path = portsDir.filePath("after-fault.txt");
        dialogs.saveAnswers.push_back(path);
        form->Data1->Click();
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << dialogs.errors().join(" ").toStdString();
        return QString::fromLatin1(file.readAll()).split("\r\n", Qt::SkipEmptyParts);
    }

    void expectFirstPointsIntactAndSaved() {
        const std::vector<double> points = recorded();
        ASSERT_GE(points.size(), 3u);
        EXPECT_EQ(std::vector<double>(points.begin(), points.begin() + 3),
                  std::vector<double>({10.5, 11.25, 12.125}));
        const QStringList lines = savedLines();
        ASSERT_EQ(std::size_t(lines.size()), points.size());
        EXPECT_EQ(lines[0], "0.00    10.5 ");
        EXPECT_EQ(lines[2].section("    ", 1), "12.125 ");
        EXPECT_TRUE(dialogs.errors().isEmpty()) << dialogs.errors().join(" ").toStdString();
    }
};

TEST_F(MeterFaultDuringRun, ASilentMeterIsLostAndRecordsNothingStale) {
    meter.setFault(SimFault::Silent);
    tickWhileRunning(20);
    EXPECT_EQ(form->Edit3->text(), " No Connection ");
    EXPECT_EQ(recorded().size(), 3u);
    expectFirstPointsIntactAndSaved();
}

TEST_F(MeterFaultDuringRun, AnUnpluggedAdapterIsALostMeterNotAHang) {
    meter.setFault(SimFault::HangUp);
    tickWhileRunning(20);
    EXPECT_EQ(form->Edit3->text(), " No Connection ");
    EXPECT_EQ(recorded().size(), 3u);
    expectFirstPointsIntactAndSaved();
}

TEST_F(MeterFaultDuringRun, AReadingOutsideTheWindowLosesTheMeterWithoutRecordingIt) {
    meter.setFault(SimFault::OutOfWindow);
    tickWhileRunning(2);
    EXPECT_EQ(form->Edit3->text(), " No Connection ");
    EXPECT_FALSE(form->Start1->Enabled());
    EXPECT_EQ(recorded().size(), 3u);
    expectFirstPointsIntactAndSaved();
}

TEST_F(MeterFaultDuringRun, DamagedRepliesRecordOnlyReadingsInsideTheWindow) {
    // Garbage, over-long, NUL-cut and late replies each make readings the meter did not mean,
    // or none; whatever is recorded is still a value the cycle accepted.
    for (SimFault fault :
         {SimFault::Garbage, SimFault::OverLong, SimFault::NulBytes, SimFault::Late}) {
        meter.setFault(fault);
        form->meterBench().setTicking(true);
        tickWhileRunning(12);
    }
    for (double point : recorded()) {
        EXPECT_GE(point, -100.0);
        EXPECT_LE(point, 9999.0);
    }
    expectFirstPointsIntactAndSaved();
}

TEST_F(MeterFaultDuringRun, AReplySplitAcrossReadsIsReadAsItComes) {
    meter.setFault(SimFault::Silent);
    tick(); // "?pw%" out
    meter.sendRaw("13.");
    tick(); // takes "13." before the rest comes
    EXPECT_EQ(form->Edit1->text(), "13");
    tick();
    meter.sendRaw("5");
    tick();
    EXPECT_EQ(form->Edit1->text(), "5");
    EXPECT_EQ(recorded(), std::vector<double>({10.5, 11.25, 12.125, 13.0, 5.0}));
    expectFirstPointsIntactAndSaved();
}

} // namespace
} // namespace meter_faults_test
