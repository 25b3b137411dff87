// SPDX-License-Identifier: MIT
// The socket's lines: every event and request reads back as it was written, numbers to the last
// bit, and a line that is no request is turned away with the reason.
#include "meter.h"
#include "meter_protocol.h"

#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

namespace meter_protocol_test {
namespace {

using namespace std::chrono_literals;

// Each event goes through encodeMeterEvent and parseMeterEvent and must come back equal.
// HolderEvent is left out here and has its own test below, as have a hello's holder program and
// process.
TEST(MeterProtocol, EveryEventReadsBackAsItWasWritten) {
    // The values are picked for what a trip through text could lose. 0.1 + 0.2 is
    // 0.30000000000000004 as a double, so a writer that rounds to fewer digits reads back 0.3 and
    // fails. Absent optionals must stay apart from zeros and empty texts, and quotes, tabs,
    // backslashes and bytes beyond ASCII must come through unchanged. The explicit length 6 of the
    // stored answer counts o, k, CR, LF, 0xB5 and 0x01.
    const MeterEvent events[] = {
        HelloEvent{kMeterProtocolVersion, "laserpower watch (process 4242)", "COM3", "/dev/ttyUSB0",
                   "/dev/serial/by-id/usb-FTDI_FT232R-if00", PowerUnit::Watt, MeterLinkState::Lost,
                   1.234, std::nullopt, 200ms, std::nullopt, ""},
        HelloEvent{kMeterProtocolVersion, "laserpower (process 7)", "COM1", "/dev/pts/3", "",
                   PowerUnit::Milliwatt, MeterLinkState::Answering, std::nullopt, std::nullopt,
                   1000ms, MeterProcedure::ZeroCalibration, "laserpower zero (process 81)"},
        ReadingEvent{0.1 + 0.2, 1'781'429'213'412},
        ReadingEvent{-99.999999999999986, 0},
        ReplyEvent{1e-300},
        UnitEvent{PowerUnit::Milliwatt},
        LinkEvent{MeterLinkState::Unplugged},
        PanelGainEvent{1.5},
        PanelZeroOffsetEvent{-0.0123},
        GainCalibratedEvent{12.25, 12.5, 1.0204081632653061, "cala=1020%",
                            "laserpower (process 7)"},
        ZeroCalibratedEvent{0.8, "calb=-0080%", "näme \"quoted\"\t\\"},
        ParametersEvent{{1.25, -0.0123, 0.5}, "laserpower info (process 5)"},
        ProcedureStartedEvent{MeterProcedure::ParameterStore, "socat (process 9)"},
        ProcedureEndedEvent{MeterProcedure::GainCalibration, "socat (process 9)"},
        ProcedureEndedEvent{MeterProcedure::ParameterReading, "laserpower info (process 5)"},
        StoredEvent{std::string("ok\r\n\xB5\x01", 6)},
        StoredEvent{std::nullopt},
        PaceEvent{1000ms},
        FailedEvent{FailureKind::Busy, "The meter is busy with a zero calibration started by x."},
        FailedEvent{FailureKind::Calibration, "No gain."},
        FailedEvent{FailureKind::Protocol, "Disconnected: you sent no request."},
    };
    for (const MeterEvent& event : events) {
        const QByteArray line = encodeMeterEvent(event);
        SCOPED_TRACE(line.toStdString());
        // This has to hold before the line is chopped: without the newline at its end, chopped(1)
        // would cut off the closing brace instead. The parser takes a line without its ending.
        ASSERT_TRUE(line.endsWith('\n'));
        // A reader splits the stream at newlines, so one inside a value, as in the stored answer
        // "ok\r\n", must be escaped or it would tear the event in two.
        EXPECT_EQ(line.count('\n'), 1) << "one event, one line";
        const ParsedEvent parsed = parseMeterEvent(line.chopped(1));
        ASSERT_TRUE(parsed.event.has_value());
        // Compares the variants, so the kind of event must match as well as its values.
        EXPECT_TRUE(*parsed.event == event);
    }
}

// A laserpower holder's program and process go as values beside its name, so that a list can say
// them its own way without reading the name apart; a name given whole goes alone.
TEST(MeterProtocol, AHelloGivesALaserpowerHoldersProgramAndProcessApart) {
    // The process number is that of the running test, so the expected name is built with getpid()
    // and not written out.
    const Requester watch = requesterNameFor("laserpower watch");
    EXPECT_EQ(watch.name, "laserpower watch (process " + std::to_string(::getpid()) + ")");
    EXPECT_EQ(watch.program, "laserpower watch");
    EXPECT_EQ(watch.process, ::getpid());

    // The holder's program and process are not given here and keep their defaults; they are set
    // further down, so that the same hello is encoded once without them and once with them.
    HelloEvent hello{1,
                     "laserpower watch (process 4242)",
                     "COM3",
                     "/dev/ttyUSB0",
                     "",
                     PowerUnit::Milliwatt,
                     MeterLinkState::Answering,
                     std::nullopt,
                     std::nullopt,
                     200ms,
                     std::nullopt,
                     ""};
    // The underscore matters: "holder" itself is in each hello, while only the two members for
    // program and process begin with "holder_". They are left out altogether, not written as null.
    EXPECT_FALSE(encodeMeterEvent(hello).contains("holder_")) << "a name given whole";
    hello.holderProgram = "laserpower watch";
    hello.holderProcess = 4242;
    const QByteArray line = encodeMeterEvent(hello);
    // Pins the place of the two members, between the holder's name and the port, and that the
    // process is written as a number and not as text.
    EXPECT_TRUE(line.contains("\"holder\":\"laserpower watch (process 4242)\","
                              "\"holder_program\":\"laserpower watch\",\"holder_process\":4242,"
                              "\"port\":\"COM3\""))
        << line.toStdString();
    const ParsedEvent parsed = parseMeterEvent(line.chopped(1));
    ASSERT_TRUE(parsed.event.has_value());
    EXPECT_TRUE(*parsed.event == MeterEvent(hello));
}

// Pins the exact text, which the round trip cannot do: if the writer and the parser both changed a
// member's name, they would still agree with each other while every script reading the socket
// broke.
TEST(MeterProtocol, LinesReadAsAPersonOrAScriptExpectsThem) {
    // With no procedure under way both "procedure" and "started_by" are null, although the event
    // holds an empty text for the latter. The unit goes by its symbol and the tick as a whole
    // number of milliseconds.
    EXPECT_EQ(
        encodeMeterEvent(HelloEvent{1, "laserpower watch (process 4242)", "COM3", "/dev/ttyUSB0",
                                    "", PowerUnit::Milliwatt, MeterLinkState::Answering, 1.234,
                                    0.01, 200ms, std::nullopt, ""}),
        "{\"event\":\"hello\",\"protocol\":\"laserpower-meter\",\"version\":1,"
        "\"holder\":\"laserpower watch (process 4242)\",\"port\":\"COM3\","
        "\"device\":\"/dev/ttyUSB0\",\"identity\":\"\",\"unit\":\"mW\","
        "\"link\":\"answering\",\"gain\":1.234,\"zero_offset\":0.01,\"tick_ms\":200,"
        "\"procedure\":null,\"started_by\":null}\n");
    EXPECT_EQ(encodeMeterEvent(ProcedureStartedEvent{MeterProcedure::ZeroCalibration,
                                                     "laserpower zero (process 81)"}),
              "{\"event\":\"procedure_started\",\"procedure\":\"zero_calibration\","
              "\"started_by\":\"laserpower zero (process 81)\"}\n");
    // Only the beginning is compared. The text that follows "time" is left open, so the test does
    // not depend on how the clock time is spelled.
    const QByteArray reading = encodeMeterEvent(ReadingEvent{12.345, 1'781'429'213'412});
    EXPECT_TRUE(reading.startsWith(
        "{\"event\":\"reading\",\"power\":12.345,\"time_ms\":1781429213412,\"time\":\""))
        << reading.toStdString();
    // JSON has no way to write NaN as a number, so a power that is not a number goes out as null.
    EXPECT_EQ(encodeMeterEvent(ReplyEvent{std::nan("")}), "{\"event\":\"reply\",\"power\":null}\n");
    // A request carries only the members its kind needs: the empty client and command are not
    // written.
    EXPECT_EQ(encodeMeterRequest({MeterRequestKind::CalibrateGain, {}, 12.5, {}}),
              "{\"request\":\"calibrate_gain\",\"reference\":12.5}\n");
}

// A line that gives no event can mean two things. An object with an unknown event name may come
// from a later version and can be ignored; a known event with missing or wrong members, or a line
// that is no event object at all, cannot.
TEST(MeterProtocol, LinesFromAHolderThatAreNoEventAreToldFromOnesOfALaterVersion) {
    // `event` says whether the line must give an event, `ignorable` whether it may be passed over;
    // no case expects both. Near misses are included on purpose: a power given as text, a time of
    // 1.5 where whole milliseconds are needed, and an object cut off before its closing brace.
    const struct {
        const char* line;
        bool event;
        bool ignorable;
    } cases[] = {
        {R"({"event":"temperature","celsius":21})", false, true},
        {R"({"event":"reading","power":"12"})", false, false},
        {R"({"event":"reading","power":1,"time_ms":1.5})", false, false},
        {R"({"event":"link","state":"sleeping"})", false, false},
        {R"({"event":"hello","protocol":"something-else","version":1})", false, false},
        {R"({"event":"hello","protocol":"laserpower-meter","version":2,"new":[]})", true, false},
        {R"({"event":"hello","protocol":"laserpower-meter","version":1,"holder":"h","port":"COM1",)"
         R"("device":"/dev/pts/3","identity":"","unit":"W","link":"lost","gain":null,)"
         R"("zero_offset":null,"tick_ms":200})",
         true, false}, // a holder with no procedure to tell
        {R"({"event":"hello","protocol":"laserpower-meter","version":1,"holder":"h","port":"COM1",)"
         R"("device":"/dev/pts/3","identity":"","unit":"W","link":"lost","gain":null,)"
         R"("zero_offset":null,"tick_ms":200,"procedure":"dancing","started_by":"x"})",
         false, false},
        {R"({"event":"procedure_started","procedure":"zero_calibration"})", false, false},
        {R"({"power":1})", false, false},
        {"[1,2]", false, false},
        {"", false, false},
        {"{\"event\":\"reply\",\"power\":1", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const ParsedEvent parsed = parseMeterEvent(QByteArrayView(c.line));
        EXPECT_EQ(parsed.event.has_value(), c.event);
        EXPECT_EQ(parsed.ignorable, c.ignorable);
    }
    // The version 2 hello has no holder, port or unit, yet it is read, so that the caller learns
    // the version it is facing instead of seeing a broken line.
    const ParsedEvent later =
        parseMeterEvent(R"({"event":"hello","protocol":"laserpower-meter","version":2,"new":[]})");
    EXPECT_EQ(std::get<HelloEvent>(*later.event).version, 2);
}

// A holder's own meter never changes holder; a meter joined through one, as the web feed may send
// it, does. A failure's asker stays in the process: the holder sends it to that program alone.
TEST(MeterProtocol, AHolderChangeReadsBackAndAFailureLeavesItsAskerOut) {
    // An empty holder is still written, as an empty text and not as null or a missing member.
    const HolderEvent change{"laserpower watch (process 4242)", ""};
    const QByteArray line = encodeMeterEvent(change);
    EXPECT_EQ(line, "{\"event\":\"holder\",\"ended\":\"laserpower watch (process 4242)\","
                    "\"holder\":\"\"}\n");
    const ParsedEvent parsed = parseMeterEvent(line.chopped(1));
    ASSERT_TRUE(parsed.event.has_value());
    EXPECT_EQ(std::get<HolderEvent>(*parsed.event), change);

    // The third value is the asker. As it is not in the line, a reader cannot get it back, which
    // is why the failures in the round trip above are built without one.
    EXPECT_EQ(encodeMeterEvent(FailedEvent{FailureKind::Busy, "Busy.", "laserpower (process 7)"}),
              "{\"event\":\"failed\",\"kind\":\"busy\",\"message\":\"Busy.\"}\n");
}

TEST(MeterProtocol, EveryRequestReadsBackAsItWasWritten) {
    // The members are kind, client, reference and command, and each request fills only what its
    // kind uses. The second command is six raw bytes, 0xFF and 0x80 among them: a command is bytes
    // and not UTF-8 text, so each byte must come back as it was.
    const MeterRequest requests[] = {
        {MeterRequestKind::Hello, "laserpower zero (process 4242)", 0.0, {}},
        {MeterRequestKind::RefreshPanel, {}, 0.0, {}},
        {MeterRequestKind::CalibrateGain, {}, 0.1 + 0.2, {}},
        {MeterRequestKind::CalibrateZero, {}, 0.0, {}},
        {MeterRequestKind::Send, {}, 0.0, "cala=+1000%"},
        {MeterRequestKind::Send, {}, 0.0, std::string("\xFF\x80 \"\\%", 6)},
        {MeterRequestKind::Store, {}, 0.0, {}},
        {MeterRequestKind::ReadParameters, {}, 0.0, {}},
    };
    for (const MeterRequest& request : requests) {
        const QByteArray line = encodeMeterRequest(request);
        SCOPED_TRACE(line.toStdString());
        const ParsedRequest parsed = parseMeterRequest(line.chopped(1));
        ASSERT_TRUE(parsed.request.has_value()) << parsed.rejection;
        EXPECT_EQ(*parsed.request, request);
    }
}

TEST(MeterProtocol, ALineThatIsNoRequestIsTurnedAwayWithTheReason) {
    // The lengths sit just past their limits: 201 bytes for a name of at most 200, 65 for a
    // command of at most 64. The last line is a good store but for its length: 26 bytes before the
    // padding, 4096 spaces and 2 bytes after make 4124. A lone 0xC3 is broken UTF-8 and spoils the
    // whole line, while the euro sign is sound JSON outside Latin-1 and so gets the command's own
    // reason.
    const struct {
        std::string line;
        std::string rejection;
    } cases[] = {
        {"refresh_panel", "the line is no JSON object"},
        {"[\"request\"]", "the line is no JSON object"},
        {"{\"request\":\"store\"} {}", "the line is no JSON object"},
        {"{\"request\":\"send\",\"command\":\"\xC3\"}", "the line is no JSON object"},
        {"{\"request\":5}", "the line has no \"request\" text"},
        {"{\"command\":\"zero%\"}", "the line has no \"request\" text"},
        {"{\"request\":\"calibrate\"}", "there is no request \"calibrate\""},
        {"{\"request\":\"hello\"}", "a hello needs the client's name as \"client\""},
        {"{\"request\":\"hello\",\"client\":\"\"}", "the client's name is empty"},
        {"{\"request\":\"hello\",\"client\":\"a\\nb\"}",
         "the client's name holds a control character"},
        {"{\"request\":\"hello\",\"client\":\"" + std::string(201, 'n') + "\"}",
         "the client's name is longer than 200 bytes"},
        {"{\"request\":\"calibrate_gain\"}",
         "a gain calibration needs the reference power as a number"},
        {"{\"request\":\"calibrate_gain\",\"reference\":\"12.5\"}",
         "a gain calibration needs the reference power as a number"},
        {"{\"request\":\"calibrate_gain\",\"reference\":null}",
         "a gain calibration needs the reference power as a number"},
        {"{\"request\":\"send\",\"command\":\"\u20AC\"}",
         "a send needs the command as text of Latin-1 characters"},
        {"{\"request\":\"send\",\"command\":7}",
         "a send needs the command as text of Latin-1 characters"},
        {"{\"request\":\"send\",\"command\":\"\"}", "a command has 1 to 64 bytes"},
        {"{\"request\":\"send\",\"command\":\"" + std::string(65, 'c') + "\"}",
         "a command has 1 to 64 bytes"},
        {"{\"request\":\"store\",\"pad\":\"" + std::string(4096, ' ') + "\"}",
         "the line is longer than 4096 bytes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const ParsedRequest parsed = parseMeterRequest(QByteArrayView(c.line));
        EXPECT_FALSE(parsed.request.has_value());
        // Compared word for word because people read it: the server puts this text into its log
        // and into the failure it sends a program before dropping it.
        EXPECT_EQ(parsed.rejection, c.rejection);
    }
    const ParsedRequest extra = parseMeterRequest(R"({"request":"store","from":"a later client"})");
    EXPECT_TRUE(extra.request.has_value()) << "members a request does not need are passed over";
}

} // namespace
} // namespace meter_protocol_test
