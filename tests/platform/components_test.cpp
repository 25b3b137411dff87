// SPDX-License-Identifier: MIT
#include "combo_box.h"
#include "edit.h"
#include "timer.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <gtest/gtest.h>

TEST(EditChangeEvent, FiresInsideAWriteFromCodeOnlyWhenTheTextDiffers) {
    TEdit edit(nullptr);
    edit.setText("60");
    QStringList seen;
    int depth = 0;
    edit.OnChange = [&](TObject*) {
        ++depth;
        seen << edit.text();
        // A nested write from the handler itself runs to completion inside the outer write.
        if (edit.text() == "-5") {
            edit.setText("60");
        }
        --depth;
    };

    edit.setText("60");
    EXPECT_TRUE(seen.isEmpty());

    edit.setText("-5");
    EXPECT_EQ(seen, QStringList({"-5", "60"}));
    EXPECT_EQ(depth, 0);
    EXPECT_EQ(edit.text(), "60");
}

TEST(EditChangeEvent, FiresForEveryKeystrokeWithTheWholeText) {
    TEdit edit(nullptr);
    QStringList seen;
    edit.OnChange = [&](TObject*) { seen << edit.text(); };
    QTest::keyClicks(&edit, "120");
    EXPECT_EQ(seen, QStringList({"1", "12", "120"}));
}

TEST(ComboBoxChangeEvent, IsRaisedByTheOperatorButNotBySettingTheIndexFromCode) {
    TComboBox combo(nullptr);
    combo.addItems({"Snd", "Min", "Hrs"});
    combo.setItemIndex(1);
    int changes = 0;
    combo.OnChange = [&](TObject*) { ++changes; };

    combo.setItemIndex(2);
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(combo.ItemIndex(), 2);
    EXPECT_EQ(combo.Text(), "Hrs");

    emit combo.activated(0);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(combo.ItemIndex(), 0);

    combo.lineEdit()->clear();
    QTest::keyClicks(combo.lineEdit(), "Mi");
    EXPECT_EQ(changes, 3);
    EXPECT_EQ(combo.ItemIndex(), -1) << "a typed text that names no entry selects none";
    QTest::keyClicks(combo.lineEdit(), "n");
    EXPECT_EQ(combo.ItemIndex(), 1);
}

TEST(Timer, ChangingTheIntervalOfARunningTimerRestartsItsPeriod) {
    TTimer timer(nullptr);
    int ticks = 0;
    timer.OnTimer = [&](TObject*) { ++ticks; };
    timer.setInterval(60);
    timer.setEnabled(true);
    QElapsedTimer clock;
    clock.start();
    QTest::qWait(40);
    // Restarting here means the next tick is 60 ms from now, not 20 ms.
    timer.setInterval(60);
    const qint64 restartedAt = clock.elapsed();
    while (ticks == 0 && clock.elapsed() < 1000) {
        QTest::qWait(1);
    }
    EXPECT_EQ(ticks, 1);
    EXPECT_GE(clock.elapsed() - restartedAt, 55);
    timer.setEnabled(false);
}
