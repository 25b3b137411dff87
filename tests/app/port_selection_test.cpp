// SPDX-License-Identifier: MIT
#include "meter_form.h"
#include "port_choice.h"

#include <QElapsedTimer>
#include <QSerialPort>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace port_selection_test {
namespace {

using namespace std::chrono_literals;

using Strings = std::vector<std::string>;

// Covers the way from choosing a port to talking over it: which ports are listed, what a typed
// name opens or reports, and how the form changes once a port is open. PortSelection tests start
// with the port still closed and the fixture's meter at COM1. SerialPrimitives opens the port
// first and then works on the meter's session directly, below the polling cycle. The last two
// tests use the plain fixture to check closing the window.
class PortSelection : public MeterForm {
protected:
    QStringList listedPorts() const {
        QStringList items;
        for (int i = 0; i < form->ComboBox1->count(); ++i) {
            items << form->ComboBox1->itemText(i);
        }
        return items;
    }
    void choose(const QString& text) { choosePort(*form, text); }
};

TEST_F(PortSelection, ListsFreePortsUpTo25InOrderAndSelectsTheFirst) {
    MeterSimulator com3(SimOptions::deterministic());
    MeterSimulator com12(SimOptions::deterministic());
    MeterSimulator com7Held(SimOptions::deterministic());
    MeterSimulator com30(SimOptions::deterministic());
    // The links are made out of numerical order and with gaps, so the sorted list can't come from
    // the order of creation.
    com3.linkAs(portsDir.path().toStdString(), 3);
    com12.linkAs(portsDir.path().toStdString(), 12);
    com7Held.linkAs(portsDir.path().toStdString(), 7);
    com30.linkAs(portsDir.path().toStdString(), 30);
    // Another program holding COM7 open, with the usual lock file.
    QSerialPort otherProgram(QString::fromStdString(com7Held.devicePath()));
    ASSERT_TRUE(otherProgram.open(QIODevice::ReadWrite));

    form->ListSerialPorts();

    // The order is by number: sorted as text, COM12 would come before COM3. COM7 is missing
    // because it is held, COM30 because it is above 25.
    EXPECT_EQ(listedPorts(), QStringList({"COM1", "COM3", "COM12"}));
    EXPECT_EQ(form->ComboBox1->Text(), "COM1");
    EXPECT_EQ(form->ComboBox1->ItemIndex(), 0);

    choose("COM7");
    // Ends the test unless there is exactly one message, as the next check indexes the first. Only
    // the start of the text is compared, because the holder's name and process number vary from
    // run to run.
    ASSERT_EQ(dialogs.messages().size(), 1);
    EXPECT_TRUE(dialogs.messages()[0].startsWith(
        QStringLiteral("Failed to open port!\nCOM7 (%1) is held by another program: ")
            .arg(QString::fromStdString(com7Held.devicePath()))))
        << dialogs.messages()[0].toStdString();
    EXPECT_FALSE(portHeldOpen(*form));

    choose("COM30");
    EXPECT_TRUE(portHeldOpen(*form)) << "a port above 25 is not listed but can be typed";
}

TEST_F(PortSelection, ProbingAPortLeavesItsLineSettingsAsTheyWere) {
    // Opened without a lock, so the port still counts as free and gets listed. The same descriptor
    // reads the settings before and after the probe.
    const int fd = ::open(meter.devicePath().c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(fd, 0);
    termios before{};
    ASSERT_EQ(tcgetattr(fd, &before), 0);
    // A slow speed and canonical mode are settings that a raw serial setup would replace, so a
    // probe that failed to restore them would show up below.
    cfsetspeed(&before, B1200);
    before.c_lflag |= ICANON;
    ASSERT_EQ(tcsetattr(fd, TCSANOW, &before), 0);

    form->ListSerialPorts();

    termios after{};
    ASSERT_EQ(tcgetattr(fd, &after), 0);
    ::close(fd);
    EXPECT_EQ(listedPorts(), QStringList({"COM1"}));
    EXPECT_EQ(cfgetospeed(&after), speed_t(B1200));
    EXPECT_TRUE(after.c_lflag & ICANON);
}

TEST_F(PortSelection, AnEmptyMappingListsNothingAndLeavesTheFieldEmpty) {
    // Declared before the form, so the folder is removed only after the form that maps it is
    // destroyed.
    QTemporaryDir empty;
    TForm1 lonely(application, clock, PortMap::fromDirectory(empty.path()));
    lonely.FormCreate(&lonely);
    EXPECT_EQ(lonely.ComboBox1->count(), 0);
    EXPECT_EQ(lonely.ComboBox1->Text(), "");
}

TEST_F(PortSelection, LinksThatAreNotComPortsOrPointAtNoDeviceAreIgnored) {
    // Each link fails for its own reason: COM2 leads to a device that is no serial port, COM04
    // leads to the real meter but has a leading zero in its name, and COM5 leads nowhere.
    QFile::link("/dev/null", portsDir.filePath("COM2"));
    QFile::link(QString::fromStdString(meter.devicePath()), portsDir.filePath("COM04"));
    QFile::link("/nonexistent", portsDir.filePath("COM5"));
    form->ListSerialPorts();
    EXPECT_EQ(listedPorts(), QStringList({"COM1"}));
    choose("COM2");
    EXPECT_FALSE(portHeldOpen(*form)) << "/dev/null is no serial device";
}

TEST_F(PortSelection, ANumberPartThatIsNoIntegerShowsTheConversionErrorAndOpensNothing) {
    // The error quotes what is left after the first three characters: "COMx" gives 'x', and "COM 1
    // " gives ' 1 ' because spaces are not trimmed. An empty text and a bare "COM" both leave
    // nothing to convert.
    const struct {
        const char* typed;
        const char* error;
    } cases[] = {
        {"", "'' is not a valid integer value."},
        {"COM", "'' is not a valid integer value."},
        {"COMx", "'x' is not a valid integer value."},
        {"COM 1 ", "' 1 ' is not a valid integer value."},
    };
    for (const auto& c : cases) {
        // Clears the boxes of the case before, so exactly one error is expected each time.
        dialogs.shown.clear();
        choose(c.typed);
        EXPECT_EQ(dialogs.errors(), QStringList({c.error})) << c.typed;
        EXPECT_FALSE(portHeldOpen(*form));
        // The dialog border shows that the form has not switched to the measurement layout.
        EXPECT_EQ(form->BorderStyle(), TFormBorderStyle::bsDialog);
    }
}

TEST_F(PortSelection, TypedNamesOpenOnlyWhatTheMappingResolves) {
    // "COM0" is tried as a device name of its own and fails; "abc1" is not a port name at all.
    const struct {
        // In contrast to the test above, these texts do not end in a conversion error but in a
        // failure to open, with the reason on the second line. COM2 is a proper name that merely
        // has no link in the folder.
        const char* typed;
        const char* why;
    } cases[] = {
        {"COM0", "COM0 names no port. Choose one in the list or type one such as COM3."},
        {"COM-1", "COM-1 names no port. Choose one in the list or type one such as COM3."},
        {"abc1", "abc1 names no port. Choose one in the list or type one such as COM3."},
        {"COM2", "COM2 has no serial device behind it."},
    };
    for (const auto& [typed, why] : cases) {
        dialogs.shown.clear();
        choose(typed);
        EXPECT_EQ(dialogs.messages(), QStringList({"Failed to open port!\n" + QString(why)}))
            << typed;
        EXPECT_EQ(dialogs.shown.at(0).title, "laserpower");
        EXPECT_FALSE(portHeldOpen(*form));
    }
    choose("com1");
    EXPECT_TRUE(portHeldOpen(*form)) << "port names are not case-sensitive";
}

TEST_F(PortSelection, OpeningSwitchesToTheMeasurementLayoutAndStartsTheCycle) {
    // The state before opening is checked first, so the values after connect() are known to come
    // from opening the port.
    EXPECT_EQ(form->Caption(), "Please Select RS232 Port");
    EXPECT_EQ(form->Width(), 209);
    EXPECT_EQ(form->Height(), 72);
    EXPECT_FALSE(form->MenuVisible());
    EXPECT_FALSE(form->meterBench().ticking(0));

    connect();

    EXPECT_EQ(form->Caption(), "Laser Power Measurement");
    EXPECT_EQ(form->BorderStyle(), TFormBorderStyle::bsSizeable);
    EXPECT_EQ(form->Width(), 554);
    EXPECT_EQ(form->Height(), 458);
    // The minimum size equals the size on opening, so the window can grow but not shrink below its
    // layout.
    EXPECT_EQ(form->MinWidth(), 554);
    EXPECT_EQ(form->MinHeight(), 458);
    EXPECT_TRUE(form->MenuVisible());
    EXPECT_TRUE(form->Panel6->isHidden());
    EXPECT_EQ(form->Chart1->pos(), QPoint(1, 1));
    EXPECT_EQ(form->Panel1->pos(), QPoint(1, 319));
    EXPECT_TRUE(form->Start1->Enabled());
    EXPECT_FALSE(form->Pause1->Enabled());
    EXPECT_FALSE(form->Stop1->Enabled());
    EXPECT_TRUE(form->meterBench().ticking(0));
    EXPECT_EQ(form->meterBench().tickInterval(0).count(), 200);
    // A port that opens normally shows no box at all.
    EXPECT_TRUE(dialogs.shown.empty());
}

class SerialPrimitives : public MeterForm {
protected:
    void SetUp() override {
        connect();
        // Silenced only after connecting, so from here on the bytes that arrive are those a test
        // sends with sendRaw, not replies of the simulator.
        meter.setFault(SimFault::Silent);
    }
};

TEST_F(SerialPrimitives, SendCommandWritesTheBytesExactlyAndNothingForAnEmptyText) {
    form->benchMeter(0).send(TextCommand{""});
    form->benchMeter(0).send(TextCommand{"?pw%"});
    form->benchMeter(0).send(TextCommand{"cala=1053%"});
    // Two commands from three sends: the empty text must not leave an entry of its own ahead of
    // "?pw%".
    EXPECT_EQ(takeCommands(2), Strings({"?pw%", "cala=1053%"}));
}

TEST_F(SerialPrimitives, ReadReplyReplacesTheLastReplyOnlyWhenBytesArrive) {
    meter.sendRaw("12.5%");
    EXPECT_TRUE(portMeter(*form).held()->session().readReply());
    EXPECT_EQ(portMeter(*form).held()->session().lastReply(), "12.5%");

    // With nothing sent since, the read reports false, and that result is the only sign that
    // lastReply is old.
    EXPECT_FALSE(portMeter(*form).held()->session().readReply());
    EXPECT_EQ(portMeter(*form).held()->session().lastReply(), "12.5%")
        << "silence keeps the previous reply";
}

TEST_F(SerialPrimitives, ALongAnswerIsTakenThirteenBytesAtATime) {
    // Twenty letters make one full read of 13, A to M, and a second of the remaining 7. What the
    // first read leaves must stay queued and not be dropped.
    meter.sendRaw("ABCDEFGHIJKLMNOPQRST");
    EXPECT_TRUE(portMeter(*form).held()->session().readReply());
    EXPECT_EQ(portMeter(*form).held()->session().lastReply(), "ABCDEFGHIJKLM");
    EXPECT_TRUE(portMeter(*form).held()->session().readReply());
    EXPECT_EQ(portMeter(*form).held()->session().lastReply(), "NOPQRST");
}

TEST_F(SerialPrimitives, AReplyIsCutAtItsFirstNulByte) {
    // The length is passed because a plain C string would end at the NUL. The literal is split
    // because "\034" would be read as a single octal escape.
    meter.sendRaw(std::string("12\0"
                              "34",
                              5));
    EXPECT_TRUE(portMeter(*form).held()->session().readReply());
    EXPECT_EQ(portMeter(*form).held()->session().lastReply(), "12");
    meter.sendRaw(std::string("\0"
                              "99",
                              3));
    // True although the reply ends up empty: the result tells whether bytes arrived, not whether
    // any text is left of them.
    EXPECT_TRUE(portMeter(*form).held()->session().readReply());
    EXPECT_EQ(portMeter(*form).held()->session().lastReply(), "")
        << "bytes arrived, so the reply is replaced, by nothing";
}

TEST_F(SerialPrimitives, AReadEndsSoonAfterAShortReplyAndGivesUpOnSilenceWithinItsBound) {
    // Generous margins: this checks the bounds, not the exact timing.
    QElapsedTimer elapsed;
    meter.sendRaw("0.5");
    elapsed.start();
    portMeter(*form).held()->session().readReply();
    // The same 170 ms separates both cases: a short reply must end the read before it, and silence
    // must last at least that long but less than 600 ms.
    EXPECT_LT(elapsed.elapsed(), 170);

    elapsed.restart();
    portMeter(*form).held()->session().readReply();
    EXPECT_GE(elapsed.elapsed(), 170);
    EXPECT_LT(elapsed.elapsed(), 600);
}

TEST_F(SerialPrimitives, AVanishedDeviceReadsNothingAndKeepsTheLastReply) {
    meter.sendRaw("7.25");
    // Stores a reply while the device is still there, so there is something to keep once it has
    // gone.
    portMeter(*form).held()->session().readReply();
    meter.setFault(SimFault::HangUp);
    EXPECT_FALSE(portMeter(*form).held()->session().readReply());
    // Sending to the vanished device must neither break the test nor disturb the stored reply.
    form->benchMeter(0).send(TextCommand{"?pw%"});
    EXPECT_EQ(portMeter(*form).held()->session().lastReply(), "7.25");
}

TEST_F(MeterForm, ExitClosesTheWindow) {
    connect();
    // A form that was never shown would pass the last check without Exit doing anything.
    form->show();
    form->Exit1->Click();
    EXPECT_FALSE(form->isVisible());
}

TEST_F(MeterForm, ClosingTheWindowReleasesTheSampleBuffer) {
    connect();
    form->show();
    // Starting a run is what reserves the buffer; the assertion after it makes sure there is
    // something to release.
    form->Start1->Click();
    ASSERT_GT(form->Recorder.points().capacity(), 0);
    form->close();
    EXPECT_EQ(form->Recorder.points().capacity(), 0);
    // A second close finds the buffer already released and has to get through all the same.
    form->close();
}

} // namespace
} // namespace port_selection_test
