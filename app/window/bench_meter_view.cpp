// SPDX-License-Identifier: MIT
#include "bench_meter_view.h"

#include "reading_field.h"

// Joins one meter to its readout, timer and report callback. The constructor subscribes last, when
// the members a report may reach exist; the meter's reports then go through heard() to the
// callback, together with this view.
BenchMeterView::BenchMeterView(Clock& clock, PortMap ports, QObject& owner, QWidget& readoutParent,
                               const QColor& colour, Heard heard)
    : m_meter(meterOnPort(clock, std::move(ports), requesterNameFor("laserpower"))),
      m_colour(colour), m_heard(std::move(heard)),
      m_readout(newReadingField(&readoutParent, colour)), m_timer(new TTimer(&owner)) {
    m_readout->resize(kReadingFieldSize);
    m_readout->setText(QStringLiteral(" No Connection "));
    m_readout->setReadOnly(true);
    m_timer->setInterval(int(m_meter->tickInterval().count()));
    m_meter->subscribe(*this);
}

// Unsubscribing first keeps anything close() reports from reaching a view half gone.
BenchMeterView::~BenchMeterView() {
    m_meter->unsubscribe(*this);
    m_meter->close();
    delete m_timer;
    delete m_readout;
}

void BenchMeterView::heard(const MeterReport& report) {
    m_heard(*this, report);
}
