// SPDX-License-Identifier: MIT
// The scrape's text: each metric with its help and type, a sample per meter in watts, label values
// escaped, and meters without a reading yet left out of the power alone.
#include "metrics_text.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace metrics_text_test {
namespace {

// One meter with every figure set and one with neither a reading nor its time. The first one's
// identity holds a quote, a backslash and a line feed, the characters a label value must have
// escaped.
std::vector<MeterFigures> twoMeters() {
    MeterFigures reading{"COM3",
                         "/dev/ttyUSB0",
                         "/dev/serial/by-id/usb-\"FTDI\"\\x\nend",
                         true,
                         12.5,
                         PowerUnit::Milliwatt,
                         42,
                         1'781'429'213.412};
    MeterFigures silent{"COM4",       "/dev/ttyUSB1",  "", false,
                        std::nullopt, PowerUnit::Watt, 0,  std::nullopt};
    return {reading, silent};
}

TEST(MetricsText, WritesEachMetricOnceWithASamplePerMeter) {
    // The whole text is compared, so the order of metrics and meters counts too. 12.5 mW comes out
    // as 0.0125 W. COM4 has no power and no timestamp sample, but still reports its link as 0 and
    // its count as 0. The timestamp keeps its milliseconds; six significant digits would have
    // rounded it to 1.78143e+09.
    EXPECT_EQ(metricsText(twoMeters(), "0.1").toStdString(),
              "# HELP laserpower_power_watts The meter's last reading, in watts; none while the "
              "meter gives none.\n"
              "# TYPE laserpower_power_watts gauge\n"
              "laserpower_power_watts{port=\"COM3\",device=\"/dev/ttyUSB0\","
              "identity=\"/dev/serial/by-id/usb-\\\"FTDI\\\"\\\\x\\nend\"} 0.0125\n"
              "# HELP laserpower_link_up 1 while the meter answers, 0 while its link is lost or "
              "unplugged.\n"
              "# TYPE laserpower_link_up gauge\n"
              "laserpower_link_up{port=\"COM3\"} 1\n"
              "laserpower_link_up{port=\"COM4\"} 0\n"
              "# HELP laserpower_readings_total Readings taken from the meter since this program "
              "began serving its figures.\n"
              "# TYPE laserpower_readings_total counter\n"
              "laserpower_readings_total{port=\"COM3\"} 42\n"
              "laserpower_readings_total{port=\"COM4\"} 0\n"
              "# HELP laserpower_last_reading_timestamp_seconds When the last reading was taken, "
              "in seconds since the epoch.\n"
              "# TYPE laserpower_last_reading_timestamp_seconds gauge\n"
              "laserpower_last_reading_timestamp_seconds{port=\"COM3\"} 1781429213.412\n"
              "# HELP laserpower_build_info The program's version; always 1.\n"
              "# TYPE laserpower_build_info gauge\n"
              "laserpower_build_info{version=\"0.1\"} 1\n");
}

TEST(MetricsText, PassesPrometheusOwnCheck) {
    const QString promtool = QStandardPaths::findExecutable(QStringLiteral("promtool"));
    if (promtool.isEmpty()) {
        // Skipping leaves the test at once, so a machine without the tool reports a skip, not a
        // failure.
        GTEST_SKIP() << "promtool is not installed (Debian package prometheus): the format is "
                        "not checked by Prometheus itself";
    }
    // Besides the two meters, the tool must accept a text for no meters at all and one for a meter
    // whose figures are all defaults.
    for (const std::vector<MeterFigures>& meters :
         {twoMeters(), std::vector<MeterFigures>{}, std::vector<MeterFigures>{MeterFigures{}}}) {
        // A fresh process for each text, as one run checks one input. If an ASSERT below leaves
        // the test early, the destructor kills a process still running.
        QProcess check;
        check.start(promtool, {QStringLiteral("check"), QStringLiteral("metrics")});
        ASSERT_TRUE(check.waitForStarted());
        check.write(metricsText(meters, "0.1"));
        // The tool reads its standard input to the end, so the channel has to be closed after the
        // write; left open, the tool would wait for more and waitForFinished would time out.
        check.closeWriteChannel();
        ASSERT_TRUE(check.waitForFinished());
        // The exit code is the verdict: zero means the tool found nothing to object to in the
        // format.
        EXPECT_EQ(check.exitCode(), 0) << check.readAll().toStdString();
    }
}

} // namespace
} // namespace metrics_text_test
