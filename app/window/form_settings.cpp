// SPDX-License-Identifier: MIT
// The settings the window keeps between runs of the program: read once it is built, put back
// where each belongs (the run settings typed in again, the last port preselected, the window's
// place and its small windows once the port is open, the last bench offered again), and written
// when it closes.
#include "form1.h"

#include "alignment_window.h"
#include "listed_names.h"
#include "port_names.h"
#include "statistics_window.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <algorithm>
#include <cstdio>

namespace {

// Enough of a window's title bar must be on a screen for the operator to drag it back.
const QPoint kTitleBarGrip(40, 10);

} // namespace

void TForm1::readKeptSettings() {
    if (!m_settingsStore) {
        return;
    }
    const StoredSettings stored = m_settingsStore->read();
    KeptSettingsRead read = keptSettingsFrom(stored.values);
    m_kept = read.settings;
    if (m_kept.run && !typeRunSettings(*m_kept.run)) {
        // Values the fields take one by one but not together: the run starts as designed.
        read.damagedGroups << QStringLiteral("run");
        m_kept.run.reset();
        typeRunSettings(KeptRunSettings{});
    }
    if (m_kept.saveFilterIndex) {
        SaveDialog1->InitialDir = m_kept.saveFolder;
        SaveDialog1->FilterIndex = *m_kept.saveFilterIndex;
    }
    if (const std::optional<QString> notice =
            keptSettingsNotice(m_settingsStore->path(), stored.state, read.damagedGroups)) {
        std::fprintf(stderr, "%s\n", qPrintable(*notice));
    }
}

bool TForm1::typeRunSettings(const KeptRunSettings& run) {
    // Typed as the operator would, so every rule that keeps the four consistent applies: the
    // interval, the unit, the time, and the points last, for they may not be the time's.
    Edit2->setText(QString::number(run.intervalSec));
    ComboBox3->setItemIndex(run.unitIndex);
    ComboBox3->OnChange(ComboBox3);
    Edit6->setText(QString::number(run.timeValue));
    Edit7->setText(QString::number(run.totalPoints));
    return IntervalSec == run.intervalSec && TimeValue == run.timeValue &&
           m_timeUnitIndex == run.unitIndex && TotalPoints == run.totalPoints;
}

void TForm1::preselectKeptPort() {
    if (!m_kept.portNumber) {
        return;
    }
    int index = ComboBox1->findText(portListName(*m_kept.portNumber));
    if (index < 0) {
        index = ComboBox1->findText(sharedPortListName(*m_kept.portNumber));
    }
    if (index >= 0) {
        ComboBox1->setItemIndex(index);
    }
}

void TForm1::restoreKeptWindows() {
    m_kept.portNumber = benchMeter(0).portNumber();
    if (const std::optional<KeptWindowPlace>& place = m_kept.window) {
        // A screen unplugged since leaves the window where it was designed to open.
        if (QGuiApplication::screenAt(place->position + kTitleBarGrip)) {
            move(place->position);
        }
        // The designed size stays the smallest.
        resize(place->size.expandedTo(minimumSize()));
        if (place->maximized) {
            showMaximized();
        }
    }
    if (m_kept.statisticsOpen) {
        Statistics1Click(this);
    }
    if (m_kept.alignmentOpen) {
        Alignment1Click(this);
    }
    // Served again as it was left; a page that cannot be any more shows why in its window.
    if (m_kept.webServing && m_kept.webPage && !serveWebPage(*m_kept.webPage)) {
        WebPage1Click(this);
    }
    offerKeptBench();
}

void TForm1::offerKeptBench() {
    if (!m_kept.bench || m_kept.bench->portNumbers.front() != benchMeter(0).portNumber()) {
        return;
    }
    const KeptBench& bench = *m_kept.bench;
    QStringList ports;
    for (const int number : bench.portNumbers) {
        ports << portListName(number);
    }
    const QString ratio =
        bench.ratio
            ? QStringLiteral(" (ratio %1)").arg(QString::fromStdString(ratioName(*bench.ratio)))
            : QString();
    if (!application().dialogs().confirm(
            application().Title(),
            QStringLiteral("Reopen the last bench: %1%2?").arg(listed(ports), ratio))) {
        return;
    }
    const std::vector<int> others(bench.portNumbers.begin() + 1, bench.portNumbers.end());
    // Waited for before any opening starts: one may be told at once.
    m_keptBenchReopening = KeptBenchReopening{others, bench.ratio, {}, {}};
    for (const int number : others) {
        if (const std::optional<QString> why = addBenchMeter(number)) {
            keptBenchMeterSettled(number, why);
        }
    }
}

bool TForm1::keptBenchMeterSettled(int portNumber, const std::optional<QString>& refusal) {
    if (!m_keptBenchReopening) {
        return false;
    }
    KeptBenchReopening& reopening = *m_keptBenchReopening;
    const auto waited = std::ranges::find(reopening.opening, portNumber);
    if (waited == reopening.opening.end()) {
        return false;
    }
    reopening.opening.erase(waited);
    if (refusal) {
        const QString port = portListName(portNumber);
        reopening.refusedPorts << port;
        // Most reasons name the port first themselves.
        reopening.refusals << (refusal->startsWith(port + QLatin1Char(' '))
                                   ? *refusal
                                   : QStringLiteral("%1: %2").arg(port, *refusal));
    }
    if (const std::optional<RatioChoice> ratio = reopening.ratio) {
        const auto place = [this](const std::string& port) -> std::optional<std::size_t> {
            for (std::size_t meter = 0; meter < benchMeterCount(); ++meter) {
                if (benchMeter(meter).portName() == port) {
                    return meter;
                }
            }
            return std::nullopt;
        };
        const std::optional<std::size_t> numerator = place(ratio->numerator);
        const std::optional<std::size_t> denominator = place(ratio->denominator);
        if (numerator && denominator) {
            reopening.ratio.reset();
            setRatio(RatioMeters{*numerator, *denominator});
        }
    }
    if (reopening.opening.empty()) {
        const KeptBenchReopening settled = std::move(reopening);
        m_keptBenchReopening.reset();
        if (!settled.refusedPorts.isEmpty()) {
            application().dialogs().showMessage(
                application().Title(),
                QStringLiteral("The last bench was reopened without %1.\n%2")
                    .arg(listed(settled.refusedPorts), settled.refusals.join(QLatin1Char('\n'))));
        }
    }
    return true;
}

void TForm1::keepSettings() {
    if (!m_settingsStore) {
        return;
    }
    if (m_timeUnitIndex >= kSecondsUnit && m_timeUnitIndex <= kHoursUnit) {
        m_kept.run = KeptRunSettings{IntervalSec, TimeValue, m_timeUnitIndex, TotalPoints};
    }
    // Only the measurement layout's place and small windows are worth keeping.
    if (MinWidth() != 0) {
        const QPoint frameOffset = geometry().topLeft() - pos();
        const QRect normal = isMaximized() ? normalGeometry() : geometry();
        m_kept.window =
            KeptWindowPlace{normal.topLeft() - frameOffset, normal.size(), isMaximized()};
        m_kept.statisticsOpen = m_statisticsWindow && m_statisticsWindow->isVisible();
        m_kept.alignmentOpen = m_alignmentWindow && m_alignmentWindow->isVisible();
        m_kept.bench.reset();
        if (benchMeterCount() > 1) {
            m_kept.bench = KeptBench{m_bench.portNumbers(), ratioChoice()};
        }
    }
    if (!SaveDialog1->FileName.isEmpty()) {
        m_kept.saveFolder = QFileInfo(SaveDialog1->FileName).absolutePath();
        m_kept.saveFilterIndex = SaveDialog1->FilterIndex;
    }
    if (m_alignmentWindow) {
        m_kept.alignmentSmoothing = m_alignmentWindow->smoothing();
    }
    if (!m_settingsStore->write(settingsValuesOf(m_kept))) {
        std::fprintf(stderr, "laserpower: cannot keep the settings in %s\n",
                     qPrintable(m_settingsStore->path()));
    }
}
