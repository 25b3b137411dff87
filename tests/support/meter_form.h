// SPDX-License-Identifier: MIT
// A main window wired to a simulated meter on a real pseudo-terminal, linked as COM1, with
// scripted dialogs and a fake clock, keeping its run journals in a folder of its own. The polling
// cycle is driven by calling its tick, never by waiting for the timer.
#pragma once

#include "fake_clock.h"
#include "form1.h"
#include "meter_simulator.h"
#include "port_meter_of.h"
#include "power_unit_printer.h"
#include "prompt_meter.h"
#include "scripted_dialogs.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>

// Parameterised cases name their meter by its unit in test failures.
inline void PrintTo(SimUnit unit, std::ostream* out) {
    *out << (unit == SimUnit::Watt ? "W" : "mW");
}

class MeterForm : public ::testing::Test {
protected:
    // A deterministic meter in mW unless a test asks for another before it connects.
    explicit MeterForm(SimOptions options = SimOptions::deterministic())
        : meter(std::move(options)) {
        qputenv("XDG_STATE_HOME", QFile::encodeName(stateHome.path()));
        meter.linkAs(portsDir.path().toStdString(), 1);
        form =
            std::make_unique<TForm1>(application, clock, PortMap::fromDirectory(portsDir.path()));
        form->FormCreate(form.get());
    }

    // Chooses COM1 and presses OK, as the operator does.
    void connect() {
        form->ComboBox1->setText(QStringLiteral("COM1"));
        form->BitBtn1->click();
        ASSERT_TRUE(portHeldOpen(*form)) << dialogs.messages().join(" | ").toStdString();
    }

    // One timer event, through the same error guard as the real timer's, with the reply it
    // reads taken in; an error box it raised is shown right after it, as the event loop would.
    void tick(int count = 1) {
        for (int i = 0; i < count; ++i) {
            form->meterBench().tick(0);
            // A meter joined through another program has no read of its own to complete.
            if (SerialMeter* held = portMeter(*form).held()) {
                completeReadOf(held->session().port(), meter);
            }
            QCoreApplication::sendPostedEvents(form.get(), QEvent::MetaCall);
        }
    }

    // Sends the status query and reads its reply, so the cycle is past its start.
    void passStatus() { tick(2); }

    // The commands the meter received since the last call, once at least `expected` are in.
    std::vector<std::string> takeCommands(std::size_t expected) {
        meter.waitForCommands(expected, std::chrono::seconds(2));
        std::vector<std::string> commands = meter.commands();
        meter.clearReceived();
        return commands;
    }

    // The journals of this window: journalFolder() while the test runs.
    QString journalDir() const { return stateHome.path() + QStringLiteral("/laserpower"); }

    QTemporaryDir stateHome;
    QTemporaryDir portsDir;
    MeterSimulator meter;
    ScriptedDialogs dialogs;
    TApplication application{dialogs, QStringLiteral("laserpower")};
    FakeClock clock;
    std::unique_ptr<TForm1> form;
};

// A MeterForm fixture run once for each row of a table of cases, each on a meter of the row's
// `unit`.
template <class Fixture, class Case>
class OnEachUnit : public Fixture, public ::testing::WithParamInterface<Case> {
protected:
    OnEachUnit() : Fixture(SimOptions::deterministic(OnEachUnit::GetParam().unit)) {}
};
