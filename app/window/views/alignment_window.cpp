// SPDX-License-Identifier: MIT
#include "alignment_window.h"

#include "c_format.h"
#include "glyph_cache_text.h"
#include "peak_bar.h"
#include "window_beside.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QSpinBox>
#include <cmath>

namespace {

// Large enough to read from two metres away.
constexpr int kDigitsPixels = 96;
constexpr int kUnitPixels = 40;
const QString kNoConnection = QStringLiteral(" No Connection ");
const QString kNoReadingYet = QStringLiteral("----");
const QString kNoNumber = QStringLiteral("n/a");

// %g keeps at most six significant digits and drops trailing zeros: 1.50 reads "1.5", and
// 0.00001234 reads "1.234e-05".
QString powerText(double power) {
    return QString::fromStdString(cFormat("%g", power));
}

QFont pixelFont(const QFont& base, int pixels, bool bold) {
    QFont font = base;
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

} // namespace

AlignmentWindow::AlignmentWindow(QWidget* owner) : QWidget(owner, Qt::Tool) {
    setWindowTitle(QStringLiteral("Alignment"));

    m_sourceList = new QComboBox(this);
    m_sourceList->setObjectName(QStringLiteral("source"));
    // One meter has nothing to choose.
    m_sourceList->hide();
    connect(m_sourceList, &QComboBox::currentIndexChanged, this, [this](int chosen) {
        // Cleared before the owner is told, so that a reading the owner shows from inside the call
        // is not wiped again.
        startAfresh();
        if (onSourceChosen) {
            onSourceChosen(chosen);
        }
    });

    m_digits = new GlyphCacheText(this);
    m_digits->setObjectName(QStringLiteral("digits"));
    m_digits->setFont(pixelFont(font(), kDigitsPixels, true));
    // A size of its own that every text fits, so a new reading repaints the digits and never
    // lays the window out again.
    m_digits->setFixedSize(std::max(m_digits->textWidth(kNoConnection),
                                    m_digits->textWidth(QStringLiteral("-8.88888e-88"))),
                           QFontMetrics(m_digits->font()).height());

    m_unitSymbol = new QLabel(this);
    m_unitSymbol->setObjectName(QStringLiteral("unit"));
    m_unitSymbol->setFont(pixelFont(font(), kUnitPixels, true));
    // Fixed to the width of "mW" and a little more, so a change of unit does not move the digits
    // beside it.
    m_unitSymbol->setFixedWidth(QFontMetrics(m_unitSymbol->font()).horizontalAdvance("mW") + 8);
    m_unitSymbol->setAlignment(Qt::AlignLeft | Qt::AlignBottom);

    m_bar = new PeakBar(this);
    m_bar->setObjectName(QStringLiteral("bar"));

    m_peak = new QLabel(this);
    m_peak->setObjectName(QStringLiteral("peak"));
    m_percent = new QLabel(this);
    m_percent->setObjectName(QStringLiteral("percent"));
    m_percent->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    const QFont figures = pixelFont(font(), 20, true);
    m_peak->setFont(figures);
    m_percent->setFont(figures);

    m_reset = new QPushButton(QStringLiteral("&Reset peak"), this);
    m_reset->setObjectName(QStringLiteral("resetPeak"));
    m_reset->setMinimumWidth(160);
    connect(m_reset, &QPushButton::clicked, this, &AlignmentWindow::resetPeak);
    // A key the operator finds without looking away from the laser.
    for (const Qt::Key key : {Qt::Key_R, Qt::Key_Space}) {
        connect(new QShortcut(QKeySequence(key), this), &QShortcut::activated, this,
                &AlignmentWindow::resetPeak);
    }

    auto* smoothingLabel = new QLabel(QStringLiteral("&Smoothing:"), this);
    m_smoothing = new QSpinBox(this);
    m_smoothing->setObjectName(QStringLiteral("smoothing"));
    m_smoothing->setRange(1, AlignmentTracker::kMaxSmoothing);
    m_smoothing->setSuffix(QStringLiteral(" readings"));
    // The spin box shows this text in place of its minimum, so a value of 1 reads "off" and not "1
    // readings".
    m_smoothing->setSpecialValueText(QStringLiteral("off"));
    smoothingLabel->setBuddy(m_smoothing);
    connect(m_smoothing, &QSpinBox::valueChanged, this, [this](int readings) {
        m_tracker.setSmoothing(readings);
        showFigures();
    });

    auto* layout = new QGridLayout(this);
    layout->addWidget(m_sourceList, 0, 0, 1, 4, Qt::AlignLeft);
    layout->addWidget(m_digits, 1, 0, 1, 3);
    layout->addWidget(m_unitSymbol, 1, 3);
    layout->addWidget(m_bar, 2, 0, 1, 4);
    layout->addWidget(m_peak, 3, 0);
    layout->addWidget(m_percent, 3, 1, 1, 3);
    auto* controls = new QHBoxLayout;
    controls->addWidget(smoothingLabel);
    controls->addWidget(m_smoothing);
    controls->addStretch(1);
    controls->addWidget(m_reset);
    layout->addLayout(controls, 4, 0, 1, 4);
    // The window keeps to the size its layout asks for: the operator cannot resize it, and it
    // follows when the source list is shown or hidden.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    m_reset->setFocus();
    // Comes last because it writes to the digits, the peak, the percentage and the bar, which must
    // all exist by now.
    showFigures();
}

void AlignmentWindow::setSources(const QStringList& names, int chosen) {
    // A place the list does not have shows the first.
    if (chosen < 0 || chosen >= names.size()) {
        // -1 is the combo box's index for no entry, the only one an empty list can have.
        chosen = names.isEmpty() ? -1 : 0;
    }
    // The same list and choice may be set again without losing the peak and the readings gathered
    // so far.
    if (names == m_sources && chosen == m_sourceList->currentIndex()) {
        return;
    }
    {
        // The owner chose it: nothing to tell the owner.
        const QSignalBlocker quiet(m_sourceList);
        m_sources = names;
        m_sourceList->clear();
        m_sourceList->addItems(names);
        m_sourceList->setCurrentIndex(chosen);
        m_sourceList->setVisible(names.size() > 1);
    }
    // The blocked signal would have done this, so it is called here. Readings of the former source
    // must not count towards the new one's peak.
    startAfresh();
}

void AlignmentWindow::showReading(double power, PowerUnit unit) {
    showValue(power, QString::fromLatin1(unitSymbol(unit)));
}

void AlignmentWindow::showValue(double value, const QString& unitSymbol) {
    // Figures in different units cannot share a peak: 5 from mW would dwarf 0.006 in W, though
    // that is more power. After startAfresh() m_unit is empty and differs from any symbol, even an
    // empty one, so the first value takes this path too.
    if (m_unit != unitSymbol) {
        m_tracker.clear();
        m_unit = unitSymbol;
        m_unitSymbol->setText(unitSymbol);
    }
    // showFigures() puts this text ahead of any number, so it has to go before the new value can
    // be seen.
    m_noValue.reset();
    m_tracker.add(value);
    showFigures();
}

void AlignmentWindow::showNoNumber() {
    showNoValue(kNoNumber);
}

void AlignmentWindow::showNoConnection() {
    showNoValue(kNoConnection);
}

// The unit is left as it is, so when values return in the same unit, showValue() does not clear
// the tracker as it does for a new one.
void AlignmentWindow::showNoValue(const QString& digits) {
    m_noValue = digits;
    m_tracker.clearReadings();
    showFigures();
}

void AlignmentWindow::startAfresh() {
    m_tracker.clear();
    m_unit.reset();
    m_unitSymbol->clear();
    m_noValue.reset();
    showFigures();
}

void AlignmentWindow::openBeside(const QWidget& owner) {
    // Opening a hidden window starts a new peak, while calling this on a visible one only places
    // it again and keeps the peak. The unit and any "No Connection" text stay until the next
    // value.
    if (!isVisible()) {
        m_tracker.clear();
        showFigures();
    }
    ::openBeside(*this, owner, BesideEnd::Bottom);
}

int AlignmentWindow::smoothing() const {
    return m_smoothing->value();
}

void AlignmentWindow::setSmoothing(int readings) {
    // The spin box brings a number outside its range to the nearest end, so 0 becomes 1. Its
    // valueChanged signal passes the result to the tracker, and is not sent when the value stays
    // the same.
    m_smoothing->setValue(readings);
}

void AlignmentWindow::resetPeak() {
    m_tracker.resetPeak();
    showFigures();
}

void AlignmentWindow::showFigures() {
    const QString unit = m_unit.value_or(QString());
    const std::optional<double> present = m_tracker.present();
    // A text set by showNoValue() comes first, then the tracker's present value, and dashes when
    // it has none.
    m_digits->setText(m_noValue ? *m_noValue : present ? powerText(*present) : kNoReadingYet);
    const std::optional<double> peak = m_tracker.peak();
    m_peak->setText(peak ? QStringLiteral("Peak %1 %2").arg(powerText(*peak), unit)
                         : QStringLiteral("Peak n/a"));
    const std::optional<double> percent = m_tracker.percentOfPeak();
    // The doubled % is for cFormat, which prints one; the plain text below goes through no format
    // and has a single one.
    m_percent->setText(percent ? QString::fromStdString(cFormat("%.1f %% of peak", *percent))
                               : QStringLiteral("n/a % of peak"));
    // The percentage is scaled to the bar's own steps and rounded to the nearest: 50 % fills half
    // of kSteps. Without a percentage the bar is empty.
    m_bar->setValue(percent ? static_cast<int>(std::lround(*percent * PeakBar::kSteps / 100.0))
                            : 0);
}

// Qt's meta-object code for this class, generated from its header.
#include "moc_alignment_window.cpp"
