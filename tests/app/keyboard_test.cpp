// SPDX-License-Identifier: MIT
// Working the window from the keyboard: Tab walks the fields and buttons in the order of the
// window's design, Enter presses the focused button.
#include "meter_form.h"

#include <QSignalSpy>
#include <QTest>

namespace keyboard_test {
namespace {

using Strings = std::vector<std::string>;

// Drives the window by key presses alone: every press goes to whatever holds the focus at that
// moment, so a wrong step in the Tab order shows in the next check.
class Keyboard : public MeterForm {
protected:
    void SetUp() override {
        form->show();
        form->activateWindow();
        // Waits until the window is really active, since keys and focus depend on it.
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    }

    // The window's own focused component, which takes the keys while the window is active.
    QWidget* focused() const { return form->focusWidget(); }
    void press(Qt::Key key) const { QTest::keyClick(focused(), key); }
};

TEST_F(Keyboard, ThePortIsChosenWithTabAndEnter) {
    ASSERT_EQ(focused(), form->ComboBox1);
    ASSERT_EQ(form->ComboBox1->Text(), "COM1");
    press(Qt::Key_Tab);
    ASSERT_EQ(focused(), form->BitBtn1);
    press(Qt::Key_Tab);
    EXPECT_EQ(focused(), form->ComboBox1) << "Tab stays on the fields in sight";
    // Goes from the port list back to the button, which Return then presses.
    press(Qt::Key_Tab);
    press(Qt::Key_Return);
    EXPECT_TRUE(portHeldOpen(*form)) << dialogs.messages().join(" | ").toStdString();
    EXPECT_EQ(form->Caption(), "Laser Power Measurement");
}

TEST_F(Keyboard, TabFollowsTheDesignAndPassesTheTimeLeftBy) {
    connect();
    // The panel has to be open, as hidden fields and buttons are left out of the Tab order.
    form->Calibration1->Click();
    const std::vector<QWidget*> expected = {
        form->Edit1,   form->Edit3, form->Button1,   form->Button2, form->Button3, form->Button4,
        form->Button5, form->Edit4, form->Edit5,     form->Edit9,   form->Button6, form->Button7,
        form->Edit2,   form->Edit6, form->ComboBox3, form->Edit7};
    form->Edit1->setFocus();
    std::vector<QWidget*> walked = {focused()};
    // Sixteen presses from Edit1 give seventeen entries with the start, so the last one must be
    // Edit1 again.
    for (std::size_t i = 0; i < expected.size(); ++i) {
        press(Qt::Key_Tab);
        walked.push_back(focused());
    }
    std::vector<QWidget*> roundTrip = expected;
    roundTrip.push_back(form->Edit1);
    EXPECT_EQ(walked, roundTrip);
}

TEST_F(Keyboard, EnterPressesEveryPanelButtonThatHasTheFocus) {
    connect();
    form->Calibration1->Click();
    // The panel's Close comes last: it hides the other buttons.
    for (TButton* button : {form->Button2, form->Button3, form->Button4, form->Button5,
                            form->Button6, form->Button7, form->Button1}) {
        button->setFocus();
        // A disabled or hidden button would not take the focus, and the key would go to another
        // one.
        ASSERT_EQ(focused(), button) << button->text().toStdString();
        QSignalSpy clicks(button, &QAbstractButton::clicked);
        // One button gets the keypad's Enter and the others Return, so both keys are covered.
        press(button == form->Button4 ? Qt::Key_Enter : Qt::Key_Return);
        EXPECT_EQ(clicks.count(), 1) << button->text().toStdString();
    }
    // PCal adds no command to these five, so its click is checked by the session's stage below.
    EXPECT_EQ(takeCommands(5),
              Strings({"deloft%", "calb=+0000%", "zero%", "cala=1000%", "calb=+0000%"}))
        << "Pzero, Temp Zero and the two Set buttons";
    EXPECT_EQ(dialogs.texts(ShownBox::Kind::Confirm), QStringList({"Save calibration data?"}));
    EXPECT_EQ(portMeter(*form).held()->session().calState(), GainCalibrationStage::AskGain)
        << "PCal";
    EXPECT_TRUE(form->Panel5->isHidden()) << "Close";
}

} // namespace
} // namespace keyboard_test
