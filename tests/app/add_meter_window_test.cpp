// SPDX-License-Identifier: MIT
// File > Add meter: the window offers the free ports and those another laserpower holds, never
// one on the bench; Enter or OK chooses by the port's number, Esc or Cancel chooses nothing, and
// what keeps a meter from being added is said in the window itself.
#include "add_meter_window.h"
#include "fake_clock.h"
#include "meter_simulator.h"
#include "port_meter.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSerialPort>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace add_meter_window_test {
namespace {

// The window is worked with key presses and mouse clicks over simulated meters linked into a
// temporary directory, which stands for the machine's ports. A busy port is one that a PortMeter
// of the test has opened, and its holder's answer reaches the window only while events are
// processed. Tests therefore check the list right after opening, then wait for it to grow. A
// choice arrives through onChosen; the outcome is told back with showOpening, showOpened and
// showRefused.
constexpr const char* kHolderName = "laserpower watch (process 4242)";

// Public: the tables of cases work the window through it.
class AddMeter : public ::testing::Test {
public:
    // The handler only records the port number. No meter is opened for it, so a test that needs
    // the later stages calls the window's show methods itself.
    AddMeter() {
        owner.resize(200, 100);
        owner.show();
        window.onChosen = [this](int portNumber) { chosen.push_back(portNumber); };
    }

    // A simulated meter on a pseudo-terminal, mapped as port `number`.
    void plugIn(int number) {
        // The newest simulator is at the back, where a test can ask it for its device path.
        meters.push_back(std::make_unique<MeterSimulator>(SimOptions::deterministic()));
        meters.back()->linkAs(portsDir.path().toStdString(), number);
    }
    // Port `number` held and served by a laserpower of this name, as a meter on the bench is.
    void hold(int number, const char* name) {
        // Call plugIn for the same number first, so that there is a meter to open. Opening
        // finishes in a callback, hence the wait, which keeps events running for up to 5 s. The
        // last check makes sure this object holds the port itself and does not share another's;
        // otherwise the window would meet a different holder than the test named.
        holders.push_back(
            std::make_unique<PortMeter>(clock, PortMap::fromDirectory(portsDir.path()), name));
        bool opened = false;
        holders.back()->startOpening(number, [&](const PortOpening&) { opened = true; });
        ASSERT_TRUE(QTest::qWaitFor([&] { return opened; }, 5000));
        ASSERT_FALSE(holders.back()->isShared()) << name;
    }

    // Opened as the operator opens it; what follows runs before any holder can have answered.
    void open(const std::set<int>& bench = {}) {
        window.open(owner, bench);
        ASSERT_TRUE(window.isVisible());
    }

    // The widgets are found by object name, so these strings must match the names the window gives
    // its children.
    QComboBox* portField() const { return window.findChild<QComboBox*>(QStringLiteral("ports")); }
    QPushButton* button(const char* name) const {
        return window.findChild<QPushButton*>(QString::fromLatin1(name));
    }
    QString state() const { return window.findChild<QLabel*>(QStringLiteral("state"))->text(); }
    // Gives the entries in the order shown, so comparisons check the sorting as well as the
    // content.
    QStringList listed() const {
        QStringList items;
        for (int i = 0; i < portField()->count(); ++i) {
            items << portField()->itemText(i);
        }
        return items;
    }
    void type(const QString& text) const {
        // Selecting everything first makes the typed text replace the entry; without it "COMx"
        // would be added to the "COM0" typed before.
        portField()->lineEdit()->selectAll();
        QTest::keyClicks(portField()->lineEdit(), text);
    }
    // The key goes to whichever widget has the focus, so the tests also depend on where the window
    // puts it.
    void press(Qt::Key key) const { QTest::keyClick(window.focusWidget(), key); }

    // The order of these members matters. The directory comes first because the port map below is
    // built from its path, and since members are destroyed in reverse, it outlasts the meters and
    // holders that use it.
    QTemporaryDir portsDir;
    std::vector<std::unique_ptr<MeterSimulator>> meters;
    FakeClock clock;
    std::vector<std::unique_ptr<PortMeter>> holders;
    QWidget owner;
    PortMap ports = PortMap::fromDirectory(portsDir.path());
    // Declared after the owner and the port map it is given, so it is destroyed before both. A
    // member that is a child widget must go before its parent, which would otherwise delete it
    // too.
    AddMeterWindow window{&owner, ports, "laserpower"};
    std::vector<int> chosen;
};

TEST_F(AddMeter, OffersFreeAndSharedPortsInNumberOrderAndNoneOnTheBench) {
    for (int number : {1, 2, 3, 5}) {
        plugIn(number);
    }
    // COM2 is held and on the bench, COM3 is held but not on it. Only the second may turn up as
    // shared.
    hold(2, "laserpower (the bench)");
    hold(3, kHolderName);

    open({2});

    EXPECT_EQ(window.windowTitle(), "Add a meter");
    EXPECT_EQ(window.focusWidget(), portField());
    EXPECT_EQ(listed(), QStringList({"COM1", "COM5"})) << "the holder cannot have answered yet";
    EXPECT_EQ(portField()->currentText(), "COM1");
    EXPECT_TRUE(button("ok")->isEnabled());
    // The third entry comes with the answer of COM3's holder. It is placed by number between COM1
    // and COM5, which makes it index 1 in the tool tip check below.
    ASSERT_TRUE(QTest::qWaitFor([&] { return portField()->count() == 3; }, 5000));
    EXPECT_EQ(listed(), QStringList({"COM1", "COM3 (shared)", "COM5"}));
    EXPECT_EQ(portField()->itemData(1, Qt::ToolTipRole).toString(),
              QStringLiteral("Held by ") + kHolderName);
    EXPECT_EQ(portField()->currentText(), "COM1") << "the operator's entry stays chosen";
    // The bench's own laserpower answers too, had it been asked.
    QTest::qWait(100);
    EXPECT_EQ(listed(), QStringList({"COM1", "COM3 (shared)", "COM5"}));
    EXPECT_TRUE(state().isEmpty()) << state().toStdString();

    // Opened again with the bench grown, the list is made afresh.
    window.close();
    // COM5 is free but now on the bench, so it goes as well. COM3 is missing again until its
    // holder has answered anew, so earlier answers are not carried over.
    open({2, 5});
    EXPECT_EQ(listed(), QStringList({"COM1"}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return portField()->count() == 2; }, 5000));
    EXPECT_EQ(listed(), QStringList({"COM1", "COM3 (shared)"}));
}

TEST_F(AddMeter, EnterOrOkChoosesThePortByItsNumber) {
    plugIn(1);
    plugIn(3);
    hold(3, kHolderName);
    const struct {
        const char* name;
        // Takes the fixture as a parameter, so the lambdas need no capture to reach its members.
        std::function<void(AddMeter&)> choose;
        int expected;
    } cases[] = {
        {"Enter on the first entry", [](AddMeter& t) { t.press(Qt::Key_Return); }, 1},
        {"Down to the shared entry, Enter",
         [](AddMeter& t) {
             t.press(Qt::Key_Down);
             // Key_Enter is the key on the number pad and Key_Return the main one; the cases use
             // both, so both have to choose.
             t.press(Qt::Key_Enter);
         },
         3},
        {"a port typed beyond the list, Enter",
         [](AddMeter& t) {
             // Lower case is accepted, and a port need not be in the list to be chosen.
             t.type(QStringLiteral("com12"));
             t.press(Qt::Key_Return);
         },
         12},
        {"OK clicked", [](AddMeter& t) { QTest::mouseClick(t.button("ok"), Qt::LeftButton); }, 1},
        {"Tab to OK, Enter",
         [](AddMeter& t) {
             t.press(Qt::Key_Tab);
             // A failure here leaves only this lambda; the checks in the loop below still run.
             ASSERT_EQ(t.window.focusWidget(), t.button("ok"));
             t.press(Qt::Key_Return);
         },
         1},
    };
    for (const auto& c : cases) {
        chosen.clear();
        open();
        // Waits for COM3's entry, which comes only with its holder's answer. Without it the Down
        // key would have no second entry to move to.
        ASSERT_TRUE(QTest::qWaitFor([&] { return portField()->count() == 2; }, 5000)) << c.name;
        c.choose(*this);
        EXPECT_EQ(chosen, std::vector<int>{c.expected}) << c.name;
        EXPECT_TRUE(window.isVisible()) << "it stays until the meter is opened: " << c.name;
        window.close();
    }
}

TEST_F(AddMeter, ANameThatIsNoPortOrOneOnTheBenchIsRefusedInTheWindow) {
    plugIn(1);
    plugIn(2);
    const struct {
        const char* typed;
        const char* state;
    } cases[] = {
        {"COM0", "COM0 names no port. Choose one in the list or type one such as COM3."},
        {"COMx", "COMx names no port. Choose one in the list or type one such as COM3."},
        {"abc1", "abc1 names no port. Choose one in the list or type one such as COM3."},
        {"COM2", "COM2 is on the bench already."},
        {"COM2 (shared)", "COM2 is on the bench already."},
    };
    open({2});
    for (const auto& c : cases) {
        // The window stays open through all the cases, so each refusal has to replace the one
        // before. The entry with "(shared)" is read by its port, just as a list entry is, and gets
        // the same answer as plain COM2.
        type(QString::fromLatin1(c.typed));
        press(Qt::Key_Return);
        EXPECT_EQ(state(), c.state) << c.typed;
        EXPECT_TRUE(chosen.empty()) << c.typed;
        EXPECT_TRUE(window.isVisible()) << c.typed;
    }
    type(QStringLiteral("COM1"));
    press(Qt::Key_Return);
    // Also shows that none of the five refused entries had been handed on.
    EXPECT_EQ(chosen, std::vector<int>{1});
    EXPECT_TRUE(state().isEmpty()) << "the choice taken, the last refusal is gone";
}

TEST_F(AddMeter, EscOrCancelClosesTheWindowChoosingNothing) {
    plugIn(1);
    const struct {
        const char* name;
        std::function<void(AddMeter&)> leave;
    } cases[] = {
        {"Esc in the port field", [](AddMeter& t) { t.press(Qt::Key_Escape); }},
        {"Esc on OK",
         [](AddMeter& t) {
             // Moves the focus off the port field, since press sends its key to the focused
             // widget.
             t.button("ok")->setFocus();
             t.press(Qt::Key_Escape);
         }},
        {"Cancel clicked",
         [](AddMeter& t) { QTest::mouseClick(t.button("cancel"), Qt::LeftButton); }},
        {"Enter on Cancel",
         [](AddMeter& t) {
             t.button("cancel")->setFocus();
             t.press(Qt::Key_Return);
         }},
    };
    for (const auto& c : cases) {
        open();
        c.leave(*this);
        EXPECT_FALSE(window.isVisible()) << c.name;
        // The record is not cleared between cases, so a choice made by any earlier way of leaving
        // would show here too.
        EXPECT_TRUE(chosen.empty()) << c.name;
    }
}

TEST_F(AddMeter, WithNothingToOfferItSaysWhyAndOkWaitsForAPortTyped) {
    // Another program, no laserpower, holds COM4.
    plugIn(4);
    // Opens the device behind COM4 directly, so the port is busy but nobody answers for it. The
    // window must then give the reason instead of an entry.
    QSerialPort otherProgram(QString::fromStdString(meters.back()->devicePath()));
    ASSERT_TRUE(otherProgram.open(QIODevice::ReadWrite));
    const QString otherDevice =
        QStringLiteral("COM4 (%1)").arg(QString::fromStdString(meters.back()->devicePath()));

    open();
    EXPECT_TRUE(listed().isEmpty());
    EXPECT_TRUE(state().startsWith(otherDevice + " is held by another program"))
        << state().toStdString();
    EXPECT_FALSE(button("ok")->isEnabled());
    // With OK disabled, Enter in the empty field must not choose either.
    press(Qt::Key_Return);
    EXPECT_TRUE(chosen.empty());
    type(QStringLiteral("COM7"));
    EXPECT_TRUE(button("ok")->isEnabled()) << "a port may be typed, as the reason says";
    window.close();

    // Nothing mapped but the bench's port, then nothing mapped at all.
    otherProgram.close();
    // COM4 is free again but on the bench, so it is still not offered, and the reason has to
    // differ from that for no device at all.
    open({4});
    EXPECT_EQ(state(), "Every serial device found is on the bench already. Plug in another meter, "
                       "type its port (such as COM1) and press OK again.");
    EXPECT_FALSE(button("ok")->isEnabled());
    window.close();
    // Destroying the simulators takes away the last mapped port.
    meters.clear();
    open();
    EXPECT_EQ(state(), "No serial device was found. Plug in the meter, type its port (such as "
                       "COM1) and press OK again.");
    EXPECT_FALSE(button("ok")->isEnabled());
}

TEST_F(AddMeter, ASharedPortAloneIsOfferedOnceItsHolderHasAnswered) {
    plugIn(6);
    hold(6, kHolderName);
    open();
    // A busy port is not listed before its holder is known, so the window says that it is still
    // asking.
    EXPECT_TRUE(listed().isEmpty());
    EXPECT_EQ(state(), "Asking the programs that hold busy ports who they are…");
    EXPECT_FALSE(button("ok")->isEnabled());

    ASSERT_TRUE(QTest::qWaitFor([&] { return portField()->count() == 1; }, 5000));
    EXPECT_EQ(portField()->currentText(), "COM6 (shared)");
    EXPECT_TRUE(state().isEmpty()) << state().toStdString();
    // The entry reads "COM6 (shared)", yet the plain number 6 must come out.
    press(Qt::Key_Return);
    EXPECT_EQ(chosen, std::vector<int>{6});
}

TEST_F(AddMeter, ARefusalIsShownInTheWindowAndAnotherPortMayBeChosen) {
    plugIn(1);
    plugIn(2);
    // Replaces the fixture's handler with one that also reports the opening, as an owner would. It
    // runs within the key press, so the window is already waiting when press returns.
    window.onChosen = [this](int portNumber) {
        chosen.push_back(portNumber);
        window.showOpening(portNumber);
    };
    open();

    press(Qt::Key_Return);
    EXPECT_EQ(chosen, std::vector<int>{1});
    EXPECT_EQ(state(), "Opening COM1…");
    EXPECT_FALSE(button("ok")->isEnabled()) << "while the meter is being opened";
    press(Qt::Key_Return);
    EXPECT_EQ(chosen, std::vector<int>{1}) << "Enter waits for the answer as OK does";

    // Meters opened meanwhile for others (the kept bench) are not the one chosen here.
    window.showOpened(5);
    // The refusal names COM6 while COM1 is awaited. Outcomes are matched by port number, so this
    // one must change neither the text nor the button.
    window.showRefused(6, QStringLiteral("COM6 has no serial device behind it."));
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(state(), "Opening COM1…");
    EXPECT_FALSE(button("ok")->isEnabled());

    // The refusal of the awaited port ends the waiting and enables OK again.
    window.showRefused(1, QStringLiteral("COM1 did not answer."));
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(state(), "COM1 did not answer.");
    EXPECT_TRUE(button("ok")->isEnabled());
    window.showOpened(5);
    EXPECT_TRUE(window.isVisible()) << "the refusal stays to be read";

    // Down moves from COM1 to COM2, which works only if the port field has the focus again after
    // the refusal.
    press(Qt::Key_Down);
    press(Qt::Key_Return);
    EXPECT_EQ(chosen, std::vector<int>({1, 2}));
    // This number is the awaited one, so the window closes, unlike after the two reports for COM5.
    window.showOpened(2);
    EXPECT_FALSE(window.isVisible());
    EXPECT_TRUE(button("ok")->isEnabled()) << "ready for the next meter";
}

} // namespace
} // namespace add_meter_window_test
