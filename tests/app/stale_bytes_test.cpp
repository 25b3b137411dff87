// SPDX-License-Identifier: MIT
// Bytes left on the line by an earlier answer are never read as the meter's status: a W meter
// stays a W meter after a late reply and after noise that came before the port was opened.
#include "meter_form.h"

#include <thread>

using namespace std::chrono_literals;

namespace {

class StaleBytes : public MeterForm {
protected:
    StaleBytes() : MeterForm(SimOptions::deterministic(SimUnit::Watt)) {}

    void expectAWattReading() {
        EXPECT_EQ(form->Session.unit(), PowerUnit::Watt);
        const QString shown = form->Edit3->text();
        EXPECT_TRUE(shown.startsWith(" P=") && shown.endsWith("W") && !shown.endsWith("mW"))
            << shown.toStdString();
    }
};

} // namespace

TEST_F(StaleBytes, ALatePowerReplyIsNotTakenForTheAnswerToTheProbe) {
    connect();
    passStatus();
    tick(2);
    expectAWattReading();

    meter.setFault(SimFault::Silent);
    tick(4);
    // The third power query unanswered in time: its answer comes after the read has given up.
    meter.setFault(SimFault::Late);
    tick(2);
    ASSERT_EQ(form->Edit3->text(), " No Connection ");
    meter.setFault(SimFault::None);
    // The late answer (a W reading, " 0.2..." read as a status would mean mW) lands on the line.
    std::this_thread::sleep_for(300ms);

    for (int i = 0; i < 10 && !form->Edit3->text().startsWith(" P="); ++i) {
        clock.advance(200ms);
        tick();
    }
    expectAWattReading();
}

TEST_F(StaleBytes, NoiseBeforeThePortIsOpenedIsNotTakenForTheStatus) {
    meter.sendRaw(" 0.2008");
    connect();
    passStatus();
    tick(2);
    expectAWattReading();
}
