// SPDX-License-Identifier: MIT
#include "alignment_window.h"

#include "c_format.h"
#include "glyph_cache_text.h"
#include "peak_bar.h"
#include "window_beside.h"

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
    m_smoothing->setSpecialValueText(QStringLiteral("off"));
    smoothingLabel->setBuddy(m_smoothing);
    connect(m_smoothing, &QSpinBox::valueChanged, this, [this](int readings) {
        m_tracker.setSmoothing(readings);
        showFigures();
    });

    auto* layout = new QGridLayout(this);
    layout->addWidget(m_digits, 0, 0, 1, 3);
    layout->addWidget(m_unitSymbol, 0, 3);
    layout->addWidget(m_bar, 1, 0, 1, 4);
    layout->addWidget(m_peak, 2, 0);
    layout->addWidget(m_percent, 2, 1, 1, 3);
    auto* controls = new QHBoxLayout;
    controls->addWidget(smoothingLabel);
    controls->addWidget(m_smoothing);
    controls->addStretch(1);
    controls->addWidget(m_reset);
    layout->addLayout(controls, 3, 0, 1, 4);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    m_reset->setFocus();
    showFigures();
}

void AlignmentWindow::showReading(double power, PowerUnit unit) {
    if (m_unit != unit) {
        m_tracker.clear();
        m_unit = unit;
        m_unitSymbol->setText(QString::fromLatin1(unitSymbol(unit)));
    }
    m_meterLost = false;
    m_tracker.add(power);
    showFigures();
}

void AlignmentWindow::showNoConnection() {
    m_meterLost = true;
    m_tracker.clearReadings();
    showFigures();
}

void AlignmentWindow::openBeside(const QWidget& owner) {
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
    m_smoothing->setValue(readings);
}

void AlignmentWindow::resetPeak() {
    m_tracker.resetPeak();
    showFigures();
}

void AlignmentWindow::showFigures() {
    const QString unit = m_unit ? QString::fromLatin1(unitSymbol(*m_unit)) : QString();
    const std::optional<double> present = m_tracker.present();
    m_digits->setText(m_meterLost ? kNoConnection : present ? powerText(*present) : kNoReadingYet);
    const std::optional<double> peak = m_tracker.peak();
    m_peak->setText(peak ? QStringLiteral("Peak %1 %2").arg(powerText(*peak), unit)
                         : QStringLiteral("Peak n/a"));
    const std::optional<double> percent = m_tracker.percentOfPeak();
    m_percent->setText(percent ? QString::fromStdString(cFormat("%.1f %% of peak", *percent))
                               : QStringLiteral("n/a % of peak"));
    m_bar->setValue(percent ? static_cast<int>(std::lround(*percent * PeakBar::kSteps / 100.0))
                            : 0);
}

// Qt's meta-object code for this class, generated from its header.
#include "moc_alignment_window.cpp"
