// SPDX-License-Identifier: MIT
#include "button.h"
#include "combo_box.h"
#include "edit.h"
#include "menu.h"
#include "timer.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTest>
#include <gtest/gtest.h>

namespace components_test {
namespace {

// Checks when the widget wrappers raise their events and what state a handler finds. The handlers
// are lambdas that note each call in local variables, which the test then compares. Some changes
// come from code and others from simulated keys or an emitted signal, and the expected counts tell
// which of them raise an event. No event loop runs by itself here, so the timer tests wait through
// QTest and the menu test carries out deferred deletions by hand.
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

    // The handler notes "-5" and writes "60", which calls it again to note "60" before the first
    // call returns. It ends there, since "60" triggers no further write.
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

TEST(ButtonKeys, EnterAsWellAsSpaceClicksTheButtonOnceUnlessItIsDisabled) {
    for (const bool enabled : {true, false}) {
        // Qt calls the main key Return and the keypad's one Enter, so each needs its own case.
        for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space}) {
            TButton button(QStringLiteral("OK"), nullptr);
            button.setEnabled(enabled);
            int clicks = 0;
            button.OnClick = [&](TObject*) { ++clicks; };
            QTest::keyClick(&button, key);
            EXPECT_EQ(clicks, enabled ? 1 : 0) << QKeySequence(key).toString().toStdString();
        }
    }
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

    // Qt emits activated for a choice made by the user. Emitting it by hand does not move the
    // box's own index, so ItemIndex() can be 0 only if the wrapper takes it from the signal.
    emit combo.activated(0);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(combo.ItemIndex(), 0);

    combo.lineEdit()->clear();
    QTest::keyClicks(combo.lineEdit(), "Mi");
    // The two keystrokes account for the step from 1 to 3, so clear(), a change from code, adds
    // nothing.
    EXPECT_EQ(changes, 3);
    EXPECT_EQ(combo.ItemIndex(), -1) << "a typed text that names no entry selects none";
    QTest::keyClicks(combo.lineEdit(), "n");
    EXPECT_EQ(combo.ItemIndex(), 1);
}

TEST(MenuItems, AnEntrysSubmenuIsEmptiedAndFilledAgainWhileTheEntryItselfLivesOn) {
    TMainMenu menu(nullptr);
    TMenuItem* file = menu.addItem(QStringLiteral("&File"));
    TMenuItem* remove = file->addItem(QStringLiteral("&Remove meter"));
    for (const QString& port : {QStringLiteral("COM2"), QStringLiteral("COM3")}) {
        int clicked = 0;
        TMenuItem* entry = remove->addItem(port);
        entry->OnClick = [&](TObject*) {
            // An entry may empty its own submenu from its click.
            remove->removeItems();
            ++clicked;
        };
        // The handler empties the submenu holding the clicked entry and then still uses its
        // captures, so the entry has to outlive its own click.
        entry->Click();
        EXPECT_EQ(clicked, 1);
        EXPECT_TRUE(remove->action()->menu()->actions().isEmpty());
        // Deferred deletions wait for an event loop, which is not running, so they are carried out
        // here. The steps after it then meet a menu whose old entries are really gone.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        remove->setEnabled(false);
        EXPECT_FALSE(remove->Enabled());
        remove->setEnabled(true);
    }
    remove->addItem(QStringLiteral("COM4"));
    ASSERT_EQ(remove->action()->menu()->actions().size(), 1);
    EXPECT_EQ(remove->action()->menu()->actions().front()->text(), "COM4");
}

TEST(Timer, ChangingTheIntervalOfARunningTimerRestartsItsPeriod) {
    TTimer timer(nullptr);
    timer.setInterval(1000);
    timer.setEnabled(true);
    QTest::qWait(300);
    // About 700 ms should be left. Without this the check after the restart could pass on a timer
    // that had barely run.
    ASSERT_LE(timer.RemainingMs(), 800);

    // Restarted, the next tick is a whole period away, however long the wait above took.
    timer.setInterval(1000);
    // The interval is set to the value it already had, and even that begins a new period.
    EXPECT_GT(timer.RemainingMs(), 900);

    timer.setEnabled(false);
    EXPECT_EQ(timer.RemainingMs(), -1);
}

TEST(Timer, TicksWhileEnabled) {
    TTimer timer(nullptr);
    int ticks = 0;
    timer.OnTimer = [&](TObject*) { ++ticks; };
    timer.setInterval(10);
    timer.setEnabled(true);
    // Two ticks, since a timer that fires just once would also reach one.
    EXPECT_TRUE(QTest::qWaitFor([&] { return ticks >= 2; }, 2000));
    timer.setEnabled(false);
    const int ticksWhenDisabled = ticks;
    QTest::qWait(30);
    EXPECT_EQ(ticks, ticksWhenDisabled);
}

} // namespace
} // namespace components_test
