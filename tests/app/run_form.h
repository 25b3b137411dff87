// SPDX-License-Identifier: MIT
// The main window connected to the simulated meter and past its status query, for the tests of
// the run settings, run control and readouts: the operator's entries, and readings on demand.
#pragma once

#include "c_format.h"
#include "meter_form.h"

#include <chrono>
#include <string>

class RunForm : public MeterForm {
protected:
    using MeterForm::MeterForm;

    void SetUp() override {
        connect();
        passStatus();
    }

    // Typing into a field raises its change event with the field's whole text, as setText does.
    static void type(TEdit* field, const QString& text) { field->setText(text); }

    // The operator's choice in the unit list; choosing from code raises no change event.
    void chooseUnit(int index) {
        form->ComboBox3->setCurrentIndex(index);
        emit form->ComboBox3->activated(index);
    }

    // One accepted power reading `after` the previous one. The reply fills all 13 bytes a read
    // takes, so the read returns at once instead of waiting for the line to fall silent.
    void readAfter(std::chrono::milliseconds after, double power = 12.5) {
        clock.advance(after);
        std::string reply = cFormat("%.6f", power);
        reply.resize(13, ' ');
        meter.scriptReply("?pw%", reply);
        tick(2);
        ASSERT_EQ(portMeter(*form).held()->session().power(), power);
    }

    // Start once more over the last run's unsaved points, answering OK when it asks about them.
    void startOver() {
        dialogs.confirmAnswers = {true};
        form->Start1->Click();
        dialogs.confirmAnswers.clear();
    }

    int pointsOnChart() const { return form->Series1->Count(); }
    std::size_t pointsStored() const { return form->Recorder.points().values().size(); }

    bool menuIsStopped() const {
        return form->Start1->Enabled() && !form->Pause1->Enabled() && !form->Stop1->Enabled() &&
               form->Pause1->Caption() == "&Pause";
    }
};

class WattRunForm : public RunForm {
protected:
    WattRunForm() : RunForm(SimOptions::deterministic(SimUnit::Watt)) {}
};
