// SPDX-License-Identifier: MIT
// The window on a meter another laserpower holds: offered as shared, opened by OK, its readings,
// runs and calibration panel through the holder, and the meter held by the window once the holder
// has ended, its run going on.
#include "holding_program.h"
#include "meter_form.h"

#include <QElapsedTimer>
#include <QLocalServer>
#include <QProcess>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTimer>
#include <csignal>

namespace shared_meter_window_test {
namespace {

using namespace std::chrono_literals;

class SharedMeterWindow : public MeterForm {
protected:
    SharedMeterWindow() {
        EXPECT_TRUE(startHoldingProgram(watch, portsDir.path(), {QStringLiteral("watch")}))
            << "the holder gave no reading";
        holderPid = watch.processId();
        // The window as started now, with the meter held by the watch.
        form =
            std::make_unique<TForm1>(application, clock, PortMap::fromDirectory(portsDir.path()));
        form->FormCreate(form.get());
    }
    ~SharedMeterWindow() override {
        if (stopped) {
            ::kill(static_cast<pid_t>(watch.processId()), SIGCONT);
        }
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

    // Opens the port list's first entry and waits for the window to have joined its holder.
    void joinHolder() {
        ASSERT_TRUE(waitUntil([&] { return form->ComboBox1->count() == 1; }));
        form->BitBtn1->click();
        ASSERT_TRUE(waitUntil([&] {
            return form->benchMeterCount() == 1 && form->benchMeter(0).isShared();
        })) << dialogs.messages().join(" | ").toStdString();
    }

    // The holder's process kept from answering, as a holder that hangs; let go at the end.
    void stopHolder() {
        ::kill(static_cast<pid_t>(watch.processId()), SIGSTOP);
        stopped = true;
    }

    QString holderName() const {
        return QStringLiteral("laserpower watch (process %1)").arg(holderPid);
    }

    QProcess watch;
    qint64 holderPid = 0;
    bool stopped = false;
};

// Counts the event loop's turns while it is served.
class Heartbeat {
public:
    Heartbeat() {
        QObject::connect(&m_timer, &QTimer::timeout, [this] { ++beats; });
        m_timer.start(10);
    }
    int beats = 0;

private:
    QTimer m_timer;
};

TEST_F(SharedMeterWindow, OffersTheHeldMeterAsSharedAndShowsItsReadings) {
    ASSERT_TRUE(waitUntil([&] { return form->ComboBox1->count() == 1; }));
    EXPECT_EQ(form->ComboBox1->itemText(0), "COM1 (shared)");
    EXPECT_EQ(form->ComboBox1->itemData(0, Qt::ToolTipRole).toString(), "Held by " + holderName());
    // The field shows its longest entry whole, a line edit's own margin of 2 px a side included,
    // and the OK button stays beside it.
    QStyleOptionComboBox option;
    option.initFrom(form->ComboBox1);
    option.editable = true;
    const QRect field = form->ComboBox1->style()->subControlRect(
        QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, form->ComboBox1);
    EXPECT_GE(field.width() - 4,
              form->ComboBox1->fontMetrics().horizontalAdvance(QStringLiteral("COM1 (shared)")));
    EXPECT_GT(form->BitBtn1->x(), form->ComboBox1->geometry().right());
    EXPECT_GT(form->Panel6->width(), form->BitBtn1->geometry().right());
    joinHolder();
    ASSERT_TRUE(dialogs.messages().isEmpty()) << dialogs.messages().join(" | ").toStdString();
    // The holder's meter reports in mW: its hello says so before any reading or run.
    EXPECT_EQ(form->Chart1->yAxis->label().trimmed(), "Milliwatt");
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
    joinHolder();
    form->Edit2->setText(QStringLiteral("0"));
    form->Edit7->setText(QStringLiteral("100"));
    form->Start1->Click();
    ASSERT_TRUE(waitUntil([&] {
        tick();
        return form->Recorder.points().count() >= 2;
    }));
    ::kill(static_cast<pid_t>(watch.processId()), SIGKILL);
    ASSERT_TRUE(watch.waitForFinished(1000));
    ASSERT_TRUE(waitUntil([&] { return portMeter(*form).joined()->holderGone(); }));
    EXPECT_NE(form->Edit3->text(), " No Connection ") << "nothing was unplugged";
    // The window's own timer takes the port over at its next tick, the port opened beside the
    // event loop.
    tick();
    ASSERT_TRUE(waitUntil([&] { return !form->benchMeter(0).isShared(); }));
    EXPECT_EQ(form->Edit3->text(), " Holder ended ");
    EXPECT_EQ(form->Edit3->toolTip(), holderName() + " ended; the meter is held here now");
    const std::int64_t beforeTakingOver = form->Recorder.points().count();
    passStatus();
    tick(2);
    EXPECT_TRUE(form->Edit3->text().startsWith(" P=")) << form->Edit3->text().toStdString();
    // The run went on across the change of holder, as across an outage.
    EXPECT_EQ(form->Recorder.state(), RunState::Running);
    EXPECT_EQ(form->Recorder.points().count(), beforeTakingOver + 1);
}

// A holder that accepts the connection and never answers: the port list goes on without it, the
// window's event loop turning all the while, and names the holder once it answers.
TEST_F(SharedMeterWindow, ListsPortsWithoutWaitingForAHolderThatDoesNotAnswer) {
    form = std::make_unique<TForm1>(application, clock, PortMap::fromDirectory(portsDir.path()));
    stopHolder();
    const Heartbeat heartbeat;
    form->FormCreate(form.get());
    EXPECT_EQ(form->ComboBox1->count(), 0) << "the holder cannot have been heard yet";
    ASSERT_TRUE(waitUntil([&] { return heartbeat.beats >= 20; }, 400))
        << "the window waited on the socket";
    EXPECT_EQ(form->ComboBox1->count(), 0);

    ::kill(static_cast<pid_t>(watch.processId()), SIGCONT);
    stopped = false;
    form->ListSerialPorts();
    ASSERT_TRUE(waitUntil([&] { return form->ComboBox1->count() == 1; }));
    EXPECT_EQ(form->ComboBox1->itemData(0, Qt::ToolTipRole).toString(), "Held by " + holderName());
}

// The holder ends, and what answers on its socket then says nothing: the window's tick starts the
// takeover and returns, and the window holds the meter once that socket has had its time.
TEST_F(SharedMeterWindow, TakesTheMeterOverWithoutWaitingOnASilentSocket) {
    joinHolder();
    const QString socketPath =
        holderSocketAddress(form->benchMeter(0).ports().port(1)->devicePath).path;
    ::kill(static_cast<pid_t>(watch.processId()), SIGKILL);
    ASSERT_TRUE(watch.waitForFinished(1000));
    ASSERT_TRUE(waitUntil([&] { return portMeter(*form).joined()->holderGone(); }));
    // Its socket file is left behind; a program that accepts and never answers takes its place.
    QFile::remove(socketPath);
    QLocalServer silent;
    ASSERT_TRUE(silent.listen(socketPath));

    const Heartbeat heartbeat;
    tick();
    EXPECT_TRUE(form->benchMeter(0).isShared())
        << "the silent socket cannot have been given up yet";
    ASSERT_TRUE(waitUntil([&] { return !form->benchMeter(0).isShared(); }));
    EXPECT_GE(heartbeat.beats, 20) << "the window waited on the socket";
    EXPECT_EQ(form->Edit3->toolTip(), holderName() + " ended; the meter is held here now");
}

} // namespace
} // namespace shared_meter_window_test
