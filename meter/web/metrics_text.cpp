// SPDX-License-Identifier: MIT
// Writing the exposition: each metric's help and type once, then a sample per meter.
#include "metrics_text.h"

#include "sample_text.h"

#include <functional>

namespace {

// Builds the whole scrape text in one Exposition, metric by metric. For each metric, metric()
// writes the help and type, then calls a function per meter that returns the labels and value, to
// which it adds the metric's name. The ratio and the build version have no meter behind them, so
// they are written with head() and line() directly. Label values pass through escapedLabelValue,
// and floating-point numbers through the sample_text functions.
QByteArray sampleValue(double value) {
    return QByteArray::fromStdString(sampleText(value));
}

QByteArray portLabels(const MeterFigures& meter) {
    return "port=\"" + escapedLabelValue(meter.port) + '"';
}

// Starts with the port label, so power can be matched by port with the metrics that carry the port
// alone.
QByteArray meterLabels(const MeterFigures& meter) {
    return portLabels(meter) + ",device=\"" + escapedLabelValue(meter.device) + "\",identity=\"" +
           escapedLabelValue(meter.identity) + '"';
}

class Exposition {
public:
    // One metric: its help and type, then a sample for each meter that has a value for it.
    void metric(const char* name, const char* type, const char* help,
                const std::vector<MeterFigures>& meters,
                const std::function<std::optional<QByteArray>(const MeterFigures&)>& sample) {
        head(name, type, help);
        for (const MeterFigures& meter : meters) {
            // A meter without a value gets no line at all, since a zero would read as a
            // measurement; the help and type stay even when no meter has one.
            if (const std::optional<QByteArray> line = sample(meter)) {
                m_text += QByteArray(name) + *line + '\n';
            }
        }
    }
    void head(const char* name, const char* type, const char* help) {
        m_text += QByteArray("# HELP ") + name + ' ' + help + '\n';
        m_text += QByteArray("# TYPE ") + name + ' ' + type + '\n';
    }
    void line(const QByteArray& text) { m_text += text + '\n'; }
    const QByteArray& text() const { return m_text; }

private:
    QByteArray m_text;
};

} // namespace

// One pass over the input, so the backslashes it adds are not escaped again: a"b becomes a\"b.
// Other bytes, UTF-8 included, go through unchanged.
QByteArray escapedLabelValue(std::string_view value) {
    QByteArray escaped;
    escaped.reserve(static_cast<qsizetype>(value.size()));
    for (const char c : value) {
        switch (c) {
        case '\\':
            escaped += "\\\\";
            break;
        case '"':
            escaped += "\\\"";
            break;
        case '\n':
            escaped += "\\n";
            break;
        default:
            escaped += c;
        }
    }
    return escaped;
}

QByteArray metricsText(const std::vector<MeterFigures>& meters, std::string_view version,
                       const std::optional<RatioFigures>& ratio) {
    Exposition out;
    out.metric("laserpower_power_watts", "gauge",
               "The meter's last reading, in watts; none while the meter gives none.", meters,
               [](const MeterFigures& meter) -> std::optional<QByteArray> {
                   if (!meter.power) {
                       return std::nullopt;
                   }
                   // The conversion depends on the meter's unit: 218.51 in milliwatts is written
                   // as 0.21851.
                   return '{' + meterLabels(meter) + "} " +
                          QByteArray::fromStdString(wattsSampleText(*meter.power, meter.unit));
               });
    out.metric("laserpower_link_up", "gauge",
               "1 while the meter answers, 0 while its link is lost or unplugged.", meters,
               [](const MeterFigures& meter) -> std::optional<QByteArray> {
                   // Labelled by port alone, so a device or identity that changes does not start a
                   // new series.
                   return '{' + portLabels(meter) + "} " + (meter.linkUp ? "1" : "0");
               });
    out.metric("laserpower_readings_total", "counter",
               "Readings taken from the meter since this program began serving its figures.",
               meters, [](const MeterFigures& meter) -> std::optional<QByteArray> {
                   return '{' + portLabels(meter) + "} " + QByteArray::number(meter.readings);
               });
    out.metric("laserpower_last_reading_timestamp_seconds", "gauge",
               "When the last reading was taken, in seconds since the epoch.", meters,
               [](const MeterFigures& meter) -> std::optional<QByteArray> {
                   if (!meter.lastReadingSeconds) {
                       return std::nullopt;
                   }
                   return '{' + portLabels(meter) + "} " + sampleValue(*meter.lastReadingSeconds);
               });
    if (ratio) {
        out.head("laserpower_ratio_percent", "gauge",
                 "One meter's power over another's, in percent; none while either gives none.");
        if (ratio->fraction) {
            // The 2 moves the decimal point two places to make a percentage: a fraction of 0.5 is
            // written as 50.
            out.line("laserpower_ratio_percent{ratio=\"" + escapedLabelValue(ratio->name) + "\"} " +
                     QByteArray::fromStdString(sampleText(*ratio->fraction, 2)));
        }
    }
    out.head("laserpower_build_info", "gauge", "The program's version; always 1.");
    // The version is text, which a sample cannot have as its value, so it goes in a label beside a
    // constant 1.
    out.line("laserpower_build_info{version=\"" + escapedLabelValue(version) + "\"} 1");
    return out.text();
}
