// SPDX-License-Identifier: MIT
// Renders the real window against a simulated meter into PNG files, so the window can be looked
// at on a machine without a display. The polling cycle is driven directly, tick by tick.
#include "alignment_window.h"
#include "form1.h"
#include "meter_on_port.h"
#include "meter_simulator.h"
#include "statistics_window.h"
#include "unattended_dialogs.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTabWidget>
#include <QTemporaryDir>
#include <cstdio>

namespace {

// Each meter of the bench ticked `count` times, its reply taken in.
void tick(TForm1& form, int count) {
    MeterBench& bench = form.meterBench();
    for (int i = 0; i < count; ++i) {
        for (std::size_t meter = 0; meter < bench.meterCount(); ++meter) {
            bench.tick(meter);
            bench.meter(meter).completePendingRead();
        }
    }
    QApplication::processEvents();
}

bool save(QWidget& window, const QDir& out, const QString& name) {
    QApplication::processEvents();
    const QString path = out.filePath(name);
    if (!window.grab().save(path)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    std::printf("%s\n", qPrintable(path));
    return true;
}

// The window on one meter, COM1 of the ports folder: each of its views in turn.
bool singleMeterViews(TApplication& application, const QString& portsDir, const QDir& out) {
    SteadyClock clock;
    TForm1 form(application, clock, PortMap::fromDirectory(portsDir));
    form.FormCreate(&form);
    form.show();
    bool saved = save(form, out, QStringLiteral("port-selection.png"));

    form.BitBtn1->click();
    // The cycle's own timer stays out of the way: every tick below is driven on purpose.
    form.meterBench().setTicking(false);
    tick(form, 4);
    saved = save(form, out, QStringLiteral("measurement.png")) && saved;

    // Interval 0 records a point at every reading, so a run fills the chart in a few seconds.
    form.Edit2->setText(QStringLiteral("0"));
    form.Edit6->setText(QStringLiteral("30"));
    form.Start1->Click();
    tick(form, 2 * 40);
    saved = save(form, out, QStringLiteral("run.png")) && saved;

    form.Statistics1->Click();
    auto& statistics = *form.findChild<StatisticsWindow*>();
    saved = save(statistics, out, QStringLiteral("statistics.png")) && saved;
    auto& tabs = *statistics.findChild<QTabWidget*>();
    tabs.setCurrentIndex(1);
    saved = save(statistics, out, QStringLiteral("allan.png")) && saved;
    tabs.setCurrentIndex(2);
    saved = save(statistics, out, QStringLiteral("histogram.png")) && saved;
    statistics.close();

    form.Alignment1->Click();
    tick(form, 2 * 5);
    saved =
        save(*form.findChild<AlignmentWindow*>(), out, QStringLiteral("alignment.png")) && saved;
    form.findChild<AlignmentWindow*>()->close();

    form.Calibration1->Click();
    tick(form, 4);
    saved = save(form, out, QStringLiteral("calibration.png")) && saved;

    form.resize(form.size() + QSize(400, 250));
    saved = save(form, out, QStringLiteral("enlarged.png")) && saved;
    return saved;
}

// A bench of two meters, COM2 in W beside COM1 in mW, and their ratio COM2/COM1, during a run;
// and the alignment window following that ratio.
bool benchView(TApplication& application, const QString& portsDir, const QDir& out) {
    SimOptions secondOptions = SimOptions::forUnit(SimUnit::Watt);
    secondOptions.laserPower = 0.1;
    secondOptions.seed = 2;
    MeterSimulator second(secondOptions);
    second.linkAs(portsDir.toStdString(), 2);

    SteadyClock clock;
    TForm1 form(application, clock, PortMap::fromDirectory(portsDir));
    form.FormCreate(&form);
    form.show();
    form.BitBtn1->click();
    form.addBenchMeter(2);
    QElapsedTimer opening;
    opening.start();
    while (form.benchMeterCount() < 2 && opening.elapsed() < 5000) {
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    if (form.benchMeterCount() < 2) {
        std::fprintf(stderr, "COM2 could not be added to the bench\n");
        return false;
    }
    // The meters' own timers stay out of the way: every tick below is driven on purpose.
    form.meterBench().setTicking(false);
    // Both past their status query, so that each has told its unit before the run starts.
    tick(form, 4);
    form.setRatio(RatioMeters{1, 0});
    form.Edit2->setText(QStringLiteral("0"));
    form.Edit6->setText(QStringLiteral("30"));
    form.Start1->Click();
    tick(form, 2 * 40);
    bool saved = save(form, out, QStringLiteral("bench.png"));

    // View > Alignment following the ratio, the last of its sources, as the operator chooses it.
    form.Alignment1->Click();
    auto& alignment = *form.findChild<AlignmentWindow*>();
    auto& sources = *alignment.findChild<QComboBox*>(QStringLiteral("source"));
    sources.setCurrentIndex(sources.count() - 1);
    tick(form, 2 * 5);
    saved = save(alignment, out, QStringLiteral("alignment-ratio.png")) && saved;
    alignment.close();
    return saved;
}

} // namespace

int main(int argc, char** argv) {
    QApplication qtApplication(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: laserpower-screenshots DIR\n");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    QTemporaryDir portsDir;
    // The run recorded here keeps its journal away from the operator's, whose next start would
    // otherwise tell of it as a lost run, and nothing here touches the operator's settings.
    QTemporaryDir stateDir;
    qputenv("XDG_STATE_HOME", QFile::encodeName(stateDir.filePath(QStringLiteral("state"))));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(stateDir.filePath(QStringLiteral("config"))));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(stateDir.path()));
    MeterSimulator meter;
    meter.linkAs(portsDir.path().toStdString(), 1);

    UnattendedDialogs dialogs;
    TApplication application(dialogs, QStringLiteral("laserpower"));
    bool saved = singleMeterViews(application, portsDir.path(), out);
    // The bench's window has a state folder of its own, where the first window's run, never
    // saved, is not there to be told of as a lost run.
    qputenv("XDG_STATE_HOME", QFile::encodeName(stateDir.filePath(QStringLiteral("bench-state"))));
    saved = benchView(application, portsDir.path(), out) && saved;
    return saved ? 0 : 1;
}
