// SPDX-License-Identifier: MIT
// The operator's commands and their bytes.
#include "meter_command.h"

#include "meter_commands.h"
#include "overloaded.h"

#include <QString>

// Turns command values into the bytes a meter is sent, and typed text back into values. The two
// directions are tied together: typedCommand() keeps a value it parsed only if commandBytes()
// writes that same text again. A gain or zero offset may have no bytes, and
// unsendableCommandText() words the refusal for those two.
std::optional<std::string> commandBytes(const MeterCommand& command) {
    return std::visit(
        Overloaded{
            [](const GainCommand& c) { return gainCommand(c.gain); },
            [](const ZeroOffsetCommand& c) { return zeroOffsetDisplayCommand(c.zeroOffset); },
            [](const TempZeroCommand&) { return std::optional<std::string>(kTempZeroCommand); },
            [](const TextCommand& c) { return std::optional<std::string>(c.bytes); },
        },
        command);
}

std::string unsendableCommandText(const MeterCommand& command) {
    const auto* gain = std::get_if<GainCommand>(&command);
    const auto* zeroOffset = std::get_if<ZeroOffsetCommand>(&command);
    // Meant for a gain or a zero offset: any other command would be described as a zero offset of
    // 0.
    const QString what =
        gain ? QStringLiteral("a gain of %1").arg(gain->gain)
             : QStringLiteral("a zero offset of %1").arg(zeroOffset ? zeroOffset->zeroOffset : 0.0);
    return QStringLiteral("No command sets %1: its thousandths do not fit the meter's 32-bit "
                          "number.")
        .arg(what)
        .toStdString();
}

MeterCommand typedCommand(std::string_view text) {
    // A value without a command gives nothing, which equals no text, not even an empty one.
    const auto exactly = [text](const MeterCommand& command) {
        return commandBytes(command) == std::optional<std::string>(text);
    };
    if (const std::optional<double> value = parameterOf(text)) {
        const MeterCommand typed = text.starts_with("cala=") ? MeterCommand(GainCommand{*value})
                                                             : ZeroOffsetCommand{*value};
        // Without this check "cala=976%", if read as 0.976, would go out as "cala=0976%".
        if (exactly(typed)) {
            return typed;
        }
    }
    if (text == kTempZeroCommand) {
        return TempZeroCommand{};
    }
    return TextCommand{std::string(text)};
}

std::optional<std::string> gainFigures(double gain) {
    return gainText(gain);
}

bool parameterHolds(double parameter, std::string_view sent) {
    return parameterSetBy(parameter, sent);
}
