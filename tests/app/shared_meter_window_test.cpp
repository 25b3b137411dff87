// SPDX-License-Identifier: MIT
// The window on a meter another laserpower holds: offered as shared, opened by OK, its readings,
// runs and calibration panel through the holder, and the meter held by the window once the holder
// has ended, its run going on.
#include "meter_form.h"

#include <QElapsedTimer>
#include <QProcess>
#include <csignal>

using namespace std::chrono_literals;

namespace {

class SharedMeterWindow : public MeterForm {
protected:
    SharedMeterWindow() {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("LASERPOWER_PORTS_DIR"), portsDir.path());
        environment.remove(QStringLiteral("DISPLAY"));
        environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
        watch.setProcessEnvironment(environment);
        watch.start(QStringLiteral(LASERPOWER_PROGRAM), {QStringLiteral("watch")});
        EXPECT_TRUE(watch.waitForReadyRead(5000)) << "the holder gave no reading";
        // The window as started now, with the meter held by the watch.
        form =
            std::make_unique<TForm1>(application, clock, PortMap::fromDirectory(portsDir.path()));
        form->FormCreate(form.get());
    }
    ~SharedMeterWindow() override {
        watch.kill();
        watch.waitForFinished();
    }

    // Runs the event loop, where the holder's reports arrive, until `done` holds.
    template <class Condition> bool waitUntil(Condition done, int timeoutMs = 5000) {
        QElapsedTimer timer;
        timer.start();
        while (!done() && timer.elapsed() < timeoutMs) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        return done();
    }

    QProcess watch;
};

} // namespace

TEST_F(SharedMeterWindow, OffersTheHeldMeterAsSharedAndShowsItsReadings) {
    ASSERT_EQ(form->ComboBox1->count(), 1);
    EXPECT_EQ(form->ComboBox1->itemText(0), "COM1 (shared)");
    form->BitBtn1->click();
    ASSERT_TRUE(dialogs.messages().isEmpty()) << dialogs.messages().join(" | ").toStdString();
    EXPECT_TRUE(form->Session.isShared());
    meter.clearReceived();
    ASSERT_TRUE(waitUntil([&] { return form->Edit3->text().startsWith(" P="); }))
        << form->Edit3->text().toStdString();

    // A run recorded from the holder's readings, at interval 0 a point each.
    form->Edit2->setText(QStringLiteral("0"));
    form->Edit7->setText(QStringLiteral("3"));
    form->Start1->Click();
    ASSERT_TRUE(waitUntil([&] {
        tick();
        return form->Recorder.points().count() >= 3;
    }));

    // The panel's refresh goes through the holder, and the gain it read is shown.
    form->Calibration1->Click();
    ASSERT_TRUE(waitUntil([&] { return form->Edit5->text() == "cala=1000%"; }))
        << form->Edit5->text().toStdString();
    for (const std::string& command : meter.commands()) {
        EXPECT_TRUE(command == "?pw%" || command == "?cala%" || command == "?calb%") << command;
    }
}

TEST_F(SharedMeterWindow, HoldsTheMeterItselfOnceTheHolderHasEndedAndItsRunGoesOn) {
    form->BitBtn1->click();
    ASSERT_TRUE(form->Session.isShared());
    form->Edit2->setText(QStringLiteral("0"));
    form->Edit7->setText(QStringLiteral("100"));
    form->Start1->Click();
    ASSERT_TRUE(waitUntil([&] {
        tick();
        return form->Recorder.points().count() >= 2;
    }));
    ::kill(static_cast<pid_t>(watch.processId()), SIGKILL);
    ASSERT_TRUE(watch.waitForFinished(1000));
    ASSERT_TRUE(waitUntil([&] { return form->Edit3->text() == " No Connection "; }));
    // The window's own timer takes the port over at its next tick.
    tick();
    ASSERT_FALSE(form->Session.isShared());
    const std::int64_t beforeTakingOver = form->Recorder.points().count();
    passStatus();
    tick(2);
    EXPECT_TRUE(form->Edit3->text().startsWith(" P=")) << form->Edit3->text().toStdString();
    // The run went on across the change of holder, as across an outage.
    EXPECT_EQ(form->Recorder.state(), RunState::Running);
    EXPECT_EQ(form->Recorder.points().count(), beforeTakingOver + 1);
}
