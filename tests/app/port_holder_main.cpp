// SPDX-License-Identifier: MIT
// The program as started for real, with the port COM1 of the folder DIR opened as the operator
// would; it prints "open" and runs until it is ended. Tests end it by signals. With "record" it
// also starts a run at interval 0, where every reading is a point, and prints each point once it
// is recorded: "<count> <time> <value>", both numbers exact.
// Usage: port_holder DIR [record]
#include "form1.h"
#include "port_meter_of.h"
#include "termination_signals.h"
#include "unattended_dialogs.h"

#include <QTimer>
#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    GuardedApplication qtApplication(argc, argv);
    const bool record = argc == 3 && std::strcmp(argv[2], "record") == 0;
    if (argc != 2 && !record) {
        std::fprintf(stderr, "usage: port_holder DIR [record]\n");
        return 2;
    }
    UnattendedDialogs dialogs;
    TApplication application(dialogs, QStringLiteral("laserpower"));
    qtApplication.setErrorHandler(&application);
    quitOnTerminationSignals();
    SteadyClock clock;
    TForm1 form(application, clock, PortMap::fromDirectory(QString::fromLocal8Bit(argv[1])));
    form.FormCreate(&form);
    form.ComboBox1->setText(QStringLiteral("COM1"));
    form.BitBtn1->click();
    if (!portHeldOpen(form)) {
        return 1;
    }
    std::printf("open\n");
    std::fflush(stdout);

    // Looks after the window's ticks, which record the points.
    std::size_t printed = 0;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        const std::span<const double> samples = form.Recorder.points().values();
        const std::span<const double> times = form.Recorder.points().timesSec();
        for (; printed < samples.size(); ++printed) {
            std::printf("%zu %.17g %.17g\n", printed + 1, times[printed], samples[printed]);
        }
        std::fflush(stdout);
    });
    if (record) {
        form.Edit2->setText(QStringLiteral("0"));
        form.Start1Click(&form);
        watch.start(20);
    }
    QApplication::exec();
    return 0;
}
