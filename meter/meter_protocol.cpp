// SPDX-License-Identifier: MIT
// The meter socket's lines: events written once for every client, requests read with care,
// since anything may connect to the socket.
#include "meter_protocol.h"

#include "iso_time.h"
#include "json_line.h"
#include "overloaded.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <array>
#include <cmath>
#include <utility>

namespace {

// The names an enum's values go by on the socket, in the enum's order.
template <class Enum, std::size_t N>
std::optional<Enum> enumNamed(const std::array<std::string_view, N>& names, std::string_view name) {
    // A name's place in the array is the enum's value, so the enumerators must count up from 0
    // without gaps: "lost" stands at 1 and comes back as MeterLinkState::Lost. The match is exact,
    // letter case included.
    for (std::size_t i = 0; i < N; ++i) {
        if (names[i] == name) {
            return static_cast<Enum>(i);
        }
    }
    return std::nullopt;
}

// These tables serve both ways, by index when writing and by search when reading, so a new
// enumerator needs its name at the same place, or the names after it shift.
constexpr std::array<std::string_view, 3> kLinkStateNames{"answering", "lost", "unplugged"};
// A name too many does not compile, but one too few leaves an empty entry at the end, which would
// be written as an empty text and would match an empty name.
constexpr std::array<std::string_view, kMeterProcedureCount> kProcedureNames{
    "panel_refresh", "gain_calibration", "zero_calibration", "parameter_reading",
    "parameter_store"};
// Used for reading alone: the encoders write unitSymbol(), so the two must spell the units alike
// for a hello or unit line to be read back.
constexpr std::array<std::string_view, 2> kUnitNames{"mW", "W"};
constexpr std::array<std::string_view, 4> kFailureKindNames{"busy", "calibration", "other",
                                                            "protocol"};
constexpr std::array<std::string_view, 7> kRequestNames{
    "hello", "refresh_panel", "calibrate_gain", "calibrate_zero",
    "send",  "store",         "read_parameters"};

std::string_view failureKindName(FailureKind kind) {
    // The index is not checked, so `kind` must be one of the enumerators, as in the other
    // functions that turn an enum into its name.
    return kFailureKindNames[static_cast<std::size_t>(kind)];
}

std::string_view requestName(MeterRequestKind kind) {
    return kRequestNames[static_cast<std::size_t>(kind)];
}

QByteArray encode(const HelloEvent& hello) {
    JsonLine line("event", "hello");
    line.text("protocol", kMeterProtocolName)
        .integer("version", hello.version)
        .text("holder", hello.holder);
    // Process 0 means the holder's name was given whole. Program and process are then left out
    // together, since parseHello takes the presence of "holder_process" as the sign that both are
    // there.
    if (hello.holderProcess != 0) {
        line.text("holder_program", hello.holderProgram)
            .integer("holder_process", hello.holderProcess);
    }
    // Gain, zero offset and procedure are written even when they hold nothing. For the two numbers
    // parseHello relies on that: it takes null as "none", but a missing member spoils the hello.
    return line.text("port", hello.port)
        .text("device", hello.device)
        .text("identity", hello.identity)
        .text("unit", unitSymbol(hello.unit))
        .text("link", linkStateName(hello.link))
        .number("gain", hello.gain)
        .number("zero_offset", hello.zeroOffset)
        .integer("tick_ms", hello.tickInterval.count())
        .textOrNull("procedure",
                    hello.procedure ? std::optional(procedureName(*hello.procedure)) : std::nullopt)
        .textOrNull("started_by", hello.procedure
                                      ? std::optional<std::string_view>(hello.procedureStartedBy)
                                      : std::nullopt)
        .line();
}

// "time" gives the instant of "time_ms" in readable form; parseEvent takes "time_ms" alone, so the
// text can't disagree with the number on the reader's side.
QByteArray encode(const ReadingEvent& reading) {
    return JsonLine("event", "reading")
        .number("power", reading.power)
        .integer("time_ms", reading.clockMs)
        .text("time", isoTimeWithOffset(QDateTime::fromMSecsSinceEpoch(reading.clockMs)))
        .line();
}

// The command goes through bytes() and not text(), since it is the meter's bytes and need not be
// UTF-8; Members::bytes turns it back, one character to one byte.
QByteArray encode(const GainCalibratedEvent& result) {
    return JsonLine("event", "gain_calibrated")
        .number("reading", result.reading)
        .number("reference", result.reference)
        .number("gain", result.gain)
        .bytes("command", result.command)
        .text("started_by", result.startedBy)
        .line();
}

QByteArray encode(const ZeroCalibratedEvent& result) {
    return JsonLine("event", "zero_calibrated")
        .number("reading", result.reading)
        .bytes("command", result.command)
        .text("started_by", result.startedBy)
        .line();
}

// The members of an object read one by one; any that is missing or of the wrong kind makes the
// whole object no good.
class Members {
public:
    explicit Members(QJsonObject object) : m_object(std::move(object)) {}

    // Once a getter has failed this stays false, so a caller may read several members in a row and
    // ask once at the end. Until then the values may be placeholders, such as an empty text or 0.
    bool ok() const { return m_ok; }
    // Leaves ok() as it is, and a member that is present but null counts as there.
    bool has(const char* key) const { return m_object.contains(QLatin1String(key)); }

    std::string text(const char* key) {
        const QJsonValue value = m_object.value(QLatin1String(key));
        m_ok = m_ok && value.isString();
        return value.toString().toStdString();
    }
    // Text, or nothing when the member is null or missing, as from a holder that had none to give.
    std::optional<std::string> textIfAny(const char* key) {
        const QJsonValue value = m_object.value(QLatin1String(key));
        // Qt gives an undefined value for a missing key, so both cases need their test here. A
        // member of another kind, such as a number, still makes the object no good.
        if (value.isNull() || value.isUndefined()) {
            return std::nullopt;
        }
        m_ok = m_ok && value.isString();
        return value.toString().toStdString();
    }
    std::optional<std::string> bytesOrNull(const char* key) {
        const QJsonValue value = m_object.value(QLatin1String(key));
        // Null alone means nothing here. A missing member is undefined, not null, so it falls
        // through to the string test and makes the object no good, unlike in textIfAny.
        if (value.isNull()) {
            return std::nullopt;
        }
        m_ok = m_ok && value.isString();
        return latin1(value.toString());
    }
    std::string bytes(const char* key) {
        const std::optional<std::string> value = bytesOrNull(key);
        // Where the bytes are required, null is a failure as well: bytesOrNull lets it by, so it
        // has to be caught here.
        m_ok = m_ok && value.has_value();
        return value.value_or(std::string());
    }
    std::optional<double> numberOrNull(const char* key) {
        const QJsonValue value = m_object.value(QLatin1String(key));
        if (value.isNull()) {
            return std::nullopt;
        }
        // A missing member fails here and gives 0.0, so number() returns not a number for a null
        // but 0.0 for a member that is absent or of another kind.
        m_ok = m_ok && value.isDouble();
        return value.toDouble();
    }
    // A number, or not a number for null: what the holder writes for one that is not finite.
    double number(const char* key) { return numberOrNull(key).value_or(std::nan("")); }
    std::int64_t integer(const char* key) {
        const QJsonValue value = m_object.value(QLatin1String(key));
        const double number = value.toDouble();
        // The bound comes before the cast because converting a double outside the range of int64
        // is undefined. A fraction is refused too: 1.5 has the floor 1, so it is not equal to it,
        // while 250.0 passes as 250.
        m_ok =
            m_ok && value.isDouble() && std::abs(number) < 0x1p63 && number == std::floor(number);
        // A failure in an earlier member also gives 0 here, even when this one is sound; the value
        // counts only while ok() holds.
        return m_ok ? static_cast<std::int64_t>(number) : 0;
    }
    template <class Enum, std::size_t N>
    Enum named(const std::array<std::string_view, N>& names, const char* key) {
        // An unknown name and a member that is no text both end in a value-initialised Enum, the
        // one numbered 0. That looks like a real answer, Answering for a link state, so ok() must
        // be asked before it is used.
        const std::optional<Enum> value = enumNamed<Enum>(names, text(key));
        m_ok = m_ok && value.has_value();
        return value.value_or(Enum{});
    }

private:
    // The bytes of a text whose characters are all Latin-1; a wider one makes the object no good.
    std::string latin1(const QString& text) {
        std::string bytes;
        bytes.reserve(static_cast<std::size_t>(text.size()));
        for (const QChar c : text) {
            // The characters are UTF-16 units: "é" is 0xE9 and becomes that one byte, while "€" is
            // 0x20AC and makes the object no good. Its low byte is still appended, but the result
            // is then not to be used.
            m_ok = m_ok && c.unicode() <= 0xFF;
            bytes += static_cast<char>(c.unicode());
        }
        return bytes;
    }

    QJsonObject m_object;
    bool m_ok = true;
};

std::optional<QJsonObject> jsonObject(QByteArrayView line) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(line.toByteArray(), &error);
    // Valid JSON is not enough: a line such as [1] parses without error but holds no object, and
    // is turned down like broken text.
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        return std::nullopt;
    }
    return document.object();
}

std::optional<MeterEvent> parseHello(Members& m) {
    HelloEvent hello;
    const bool ours = m.text("protocol") == kMeterProtocolName;
    hello.version = static_cast<int>(m.integer("version"));
    // Protocol and version are settled before another member is read, since a hello of another
    // version may lack the members this one requires.
    if (!ours || !m.ok()) {
        return std::nullopt;
    }
    // Another version gives a hello with its version number and defaults for the rest. It passes
    // parseMeterEvent's last check, as just two members were read, so the caller must compare the
    // version before it trusts the other fields.
    if (hello.version != kMeterProtocolVersion) {
        HelloEvent other;
        other.version = hello.version;
        return other;
    }
    hello.holder = m.text("holder");
    // A holder that names itself whole tells no program and process apart.
    if (m.has("holder_process")) {
        hello.holderProgram = m.text("holder_program");
        hello.holderProcess = m.integer("holder_process");
    }
    hello.port = m.text("port");
    hello.device = m.text("device");
    hello.identity = m.text("identity");
    hello.unit = m.named<PowerUnit>(kUnitNames, "unit");
    hello.link = m.named<MeterLinkState>(kLinkStateNames, "link");
    hello.gain = m.numberOrNull("gain");
    hello.zeroOffset = m.numberOrNull("zero_offset");
    hello.tickInterval = std::chrono::milliseconds(m.integer("tick_ms"));
    // "started_by" is required text when a procedure is named and is not looked at otherwise,
    // matching the null the encoder writes for it.
    if (const std::optional<std::string> procedure = m.textIfAny("procedure")) {
        hello.procedure = enumNamed<MeterProcedure>(kProcedureNames, *procedure);
        hello.procedureStartedBy = m.text("started_by");
        // Unlike an unknown event, an unknown procedure can't be passed over: the program joining
        // would not know what holds the meter's dialogue, so the whole hello is given up.
        if (!hello.procedure) {
            return std::nullopt;
        }
    }
    return hello;
}

// An event comes back even if its members were missing or of the wrong kind; the caller has to ask
// m.ok() before using it. Nothing comes back for an unknown name or for a hello that parseHello
// turned down.
std::optional<MeterEvent> parseEvent(const std::string& name, Members& m) {
    if (name == "hello") {
        return parseHello(m);
    }
    if (name == "reading") {
        const double power = m.number("power");
        return ReadingEvent{power, m.integer("time_ms")};
    }
    if (name == "reply") {
        return ReplyEvent{m.number("power")};
    }
    if (name == "unit") {
        return UnitEvent{m.named<PowerUnit>(kUnitNames, "unit")};
    }
    if (name == "link") {
        return LinkEvent{m.named<MeterLinkState>(kLinkStateNames, "state")};
    }
    if (name == "panel_gain") {
        return PanelGainEvent{m.number("cala")};
    }
    if (name == "panel_zero_offset") {
        return PanelZeroOffsetEvent{m.number("calb")};
    }
    if (name == "gain_calibrated") {
        GainCalibratedEvent result;
        result.reading = m.number("reading");
        result.reference = m.number("reference");
        result.gain = m.number("gain");
        result.command = m.bytes("command");
        result.startedBy = m.text("started_by");
        return result;
    }
    if (name == "zero_calibrated") {
        ZeroCalibratedEvent result;
        result.reading = m.number("reading");
        result.command = m.bytes("command");
        result.startedBy = m.text("started_by");
        return result;
    }
    if (name == "parameters") {
        ParametersEvent result;
        result.parameters.gain = m.number("gain");
        result.parameters.zeroOffset = m.number("zero_offset");
        result.parameters.offset = m.number("offset");
        result.askedBy = m.text("asked_by");
        return result;
    }
    if (name == "procedure_started") {
        const auto procedure = m.named<MeterProcedure>(kProcedureNames, "procedure");
        return ProcedureStartedEvent{procedure, m.text("started_by")};
    }
    if (name == "procedure_ended") {
        const auto procedure = m.named<MeterProcedure>(kProcedureNames, "procedure");
        return ProcedureEndedEvent{procedure, m.text("asked_by")};
    }
    if (name == "stored") {
        // A null answer is the meter's silence and is kept as nothing; an empty text is an answer
        // with no bytes. A line without the member is no good.
        return StoredEvent{m.bytesOrNull("answer")};
    }
    if (name == "pace") {
        return PaceEvent{std::chrono::milliseconds(m.integer("tick_ms"))};
    }
    if (name == "failed") {
        const auto kind = m.named<FailureKind>(kFailureKindNames, "kind");
        // `askedBy` stays empty, since the encoder does not put it on the line.
        return FailedEvent{kind, m.text("message")};
    }
    if (name == "holder") {
        const std::string ended = m.text("ended");
        // The member "holder" fills `holdsNow`; it must be there as text, though it may be empty.
        return HolderEvent{ended, m.text("holder")};
    }
    return std::nullopt;
}

// An empty result means the name will do. The length is counted in UTF-8 bytes, so "é" takes two
// of those allowed.
std::string clientNameProblem(const std::string& name) {
    if (name.empty()) {
        return "the client's name is empty";
    }
    if (name.size() > kMaxClientNameBytes) {
        return "the client's name is longer than " + std::to_string(kMaxClientNameBytes) + " bytes";
    }
    for (const char c : name) {
        // Where char is signed, the bytes of a non-ASCII character are negative and would count as
        // below 0x20 without the cast: "é" is 0xC3 0xA9, and both pass as unsigned values.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
            return "the client's name holds a control character";
        }
    }
    return {};
}

ParsedRequest rejected(std::string why) {
    return {std::nullopt, std::move(why)};
}

} // namespace

std::string_view linkStateName(MeterLinkState state) {
    return kLinkStateNames[static_cast<std::size_t>(state)];
}

std::string_view procedureName(MeterProcedure procedure) {
    return kProcedureNames[static_cast<std::size_t>(procedure)];
}

// The visit needs a case for each alternative, so a new event type does not compile until it is
// given a line here. The cases must all return QByteArray; an empty one means there is nothing to
// send, as for the events staysInThisProgram names.
QByteArray encodeMeterEvent(const MeterEvent& event) {
    return std::visit(
        Overloaded{
            [](const HelloEvent& e) { return encode(e); },
            [](const ReadingEvent& e) { return encode(e); },
            [](const ReplyEvent& e) {
                return JsonLine("event", "reply").number("power", e.power).line();
            },
            [](const UnitEvent& e) {
                return JsonLine("event", "unit").text("unit", unitSymbol(e.unit)).line();
            },
            [](const LinkEvent& e) {
                return JsonLine("event", "link").text("state", linkStateName(e.state)).line();
            },
            [](const PanelGainEvent& e) {
                return JsonLine("event", "panel_gain").number("cala", e.cala).line();
            },
            [](const PanelZeroOffsetEvent& e) {
                return JsonLine("event", "panel_zero_offset").number("calb", e.calb).line();
            },
            [](const GainCalibratedEvent& e) { return encode(e); },
            [](const ZeroCalibratedEvent& e) { return encode(e); },
            [](const ParametersEvent& e) {
                return JsonLine("event", "parameters")
                    .number("gain", e.parameters.gain)
                    .number("zero_offset", e.parameters.zeroOffset)
                    .number("offset", e.parameters.offset)
                    .text("asked_by", e.askedBy)
                    .line();
            },
            [](const ProcedureStartedEvent& e) {
                return JsonLine("event", "procedure_started")
                    .text("procedure", procedureName(e.procedure))
                    .text("started_by", e.startedBy)
                    .line();
            },
            [](const ProcedureEndedEvent& e) {
                return JsonLine("event", "procedure_ended")
                    .text("procedure", procedureName(e.procedure))
                    .text("asked_by", e.askedBy)
                    .line();
            },
            [](const StoredEvent& e) {
                // Null keeps a meter that gave no answer apart from one that answered with no
                // bytes.
                return JsonLine("event", "stored").bytesOrNull("answer", e.answer).line();
            },
            [](const PaceEvent& e) {
                return JsonLine("event", "pace").integer("tick_ms", e.tickInterval.count()).line();
            },
            [](const FailedEvent& e) {
                return JsonLine("event", "failed")
                    .text("kind", failureKindName(e.kind))
                    .text("message", e.message)
                    .line();
            },
            [](const HolderEvent& e) {
                return JsonLine("event", "holder")
                    .text("ended", e.ended)
                    .text("holder", e.holdsNow)
                    .line();
            },
            [](const OpenedEvent& /*this program's*/) { return QByteArray(); },
            [](const LogEvent& /*this program's*/) { return QByteArray(); },
        },
        event);
}

// Three outcomes: an event; no event with the flag true, for a line to pass over; or an empty
// result for a line that is no good.
ParsedEvent parseMeterEvent(QByteArrayView line) {
    const std::optional<QJsonObject> object = jsonObject(line);
    if (!object) {
        return {};
    }
    Members members(*object);
    const std::string name = members.text("event");
    if (!members.ok()) {
        return {};
    }
    std::optional<MeterEvent> event = parseEvent(name, members);
    if (!event) {
        // A well-formed line naming an event a later holder may add is passed over.
        return {std::nullopt, name != "hello"};
    }
    // Catches a known event with bad members: {"event":"reply"} has no "power", so parseEvent
    // returns a ReplyEvent of 0.0, and this test keeps it from being taken for a reading of zero.
    if (!members.ok()) {
        return {};
    }
    return {std::move(event), false};
}

QByteArray encodeMeterRequest(const MeterRequest& request) {
    JsonLine line("request", requestName(request.kind));
    // Fields that don't belong to the kind are left off the line, whatever the request holds in
    // them.
    switch (request.kind) {
    case MeterRequestKind::Hello:
        line.text("client", request.client);
        break;
    case MeterRequestKind::CalibrateGain:
        line.number("reference", request.reference);
        break;
    case MeterRequestKind::Send:
        line.bytes("command", request.command);
        break;
    case MeterRequestKind::RefreshPanel:
    case MeterRequestKind::CalibrateZero:
    case MeterRequestKind::Store:
    case MeterRequestKind::ReadParameters:
        break;
    }
    return line.line();
}

ParsedRequest parseMeterRequest(QByteArrayView line) {
    // The length is tested before the JSON is parsed, so an overlong line costs neither a copy nor
    // a parse.
    if (static_cast<std::size_t>(line.size()) > kMaxRequestLineBytes) {
        return rejected("the line is longer than " + std::to_string(kMaxRequestLineBytes) +
                        " bytes");
    }
    const std::optional<QJsonObject> object = jsonObject(line);
    if (!object) {
        return rejected("the line is no JSON object");
    }
    Members members(*object);
    const std::string name = members.text("request");
    if (!members.ok()) {
        return rejected("the line has no \"request\" text");
    }
    const std::optional<MeterRequestKind> kind = enumNamed<MeterRequestKind>(kRequestNames, name);
    // An unknown request is refused with a reason, where parseMeterEvent would pass over an
    // unknown event.
    if (!kind) {
        return rejected("there is no request \"" + name + "\"");
    }
    MeterRequest request;
    request.kind = *kind;
    switch (request.kind) {
    case MeterRequestKind::Hello: {
        request.client = members.text("client");
        // Asked before the name is judged: a client that is missing or a number reads as an empty
        // text and would otherwise be reported as an empty name.
        if (!members.ok()) {
            return rejected("a hello needs the client's name as \"client\"");
        }
        if (std::string problem = clientNameProblem(request.client); !problem.empty()) {
            return rejected(std::move(problem));
        }
        break;
    }
    case MeterRequestKind::CalibrateGain:
        request.reference = members.number("reference");
        // A null reference reads as not a number and leaves ok() true, so it is the finite test
        // that refuses it; a missing one or a text is refused by ok().
        if (!members.ok() || !std::isfinite(request.reference)) {
            return rejected("a gain calibration needs the reference power as a number");
        }
        break;
    case MeterRequestKind::Send:
        request.command = members.bytes("command");
        if (!members.ok()) {
            return rejected("a send needs the command as text of Latin-1 characters");
        }
        // Counted after the conversion, so a character is one byte here however long its UTF-8
        // form on the line was. An empty text passes the test above and is refused here, while
        // null is already refused there.
        if (request.command.empty() || request.command.size() > kMaxSentCommandBytes) {
            return rejected("a command has 1 to " + std::to_string(kMaxSentCommandBytes) +
                            " bytes");
        }
        break;
    case MeterRequestKind::RefreshPanel:
    case MeterRequestKind::CalibrateZero:
    case MeterRequestKind::Store:
    case MeterRequestKind::ReadParameters:
        break;
    }
    // An empty reason goes with a request that was accepted. Members the kind does not use are not
    // looked at, so extra ones do no harm to the request.
    return {std::move(request), {}};
}
