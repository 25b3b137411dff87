// SPDX-License-Identifier: MIT
// The window that holds the meter tells on standard error who joins it and who leaves, as the
// command line's holders do.
#include "meter_form.h"

#include <QElapsedTimer>

namespace holder_log_test {
namespace {

constexpr const char* kReader = "laserpower read (process 9)";

using HolderLog = MeterForm;

TEST_F(HolderLog, TheWindowHoldingTheMeterWritesWhoJoinsAndLeavesOnStandardError) {
    connect();
    const std::optional<QString> servedAt = form->benchMeter(0).servedAt();
    ASSERT_TRUE(servedAt.has_value());
    const MeterServer& server = *portMeter(*form).server();
    const auto eventsUntil = [](const auto& done) {
        QElapsedTimer waited;
        waited.start();
        while (!done() && waited.elapsed() < 5000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
        return done();
    };

    testing::internal::CaptureStderr();
    auto reader = std::make_unique<SharedMeter>(*servedAt, 1, kReader);
    // Its name is known, and its joining told, once its hello is in.
    const bool joined =
        eventsUntil([&] { return server.clientNames() == std::vector<std::string>{kReader}; });
    reader.reset();
    const bool left = eventsUntil([&] { return server.clientCount() == 0; });
    const std::string written = testing::internal::GetCapturedStderr();

    ASSERT_TRUE(joined);
    ASSERT_TRUE(left);
    for (const std::string& line : {std::string(" laserpower: COM1: ") + kReader + " joined.\n",
                                    std::string(" laserpower: COM1: ") + kReader + " left.\n"}) {
        EXPECT_NE(written.find(line), std::string::npos) << line << " in:\n" << written;
    }
}

} // namespace
} // namespace holder_log_test
