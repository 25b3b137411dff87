// SPDX-License-Identifier: MIT
#include "ratio_window.h"

#include "window_beside.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

// Lets the operator pick two meters to divide one by the other, or no ratio at all. The owner
// calls setChoice to fill both lists, and the answer comes back through onChosen as two places in
// that list, or as nothing. OK and the Return key both go through choose, which keeps the window
// open until the two meters differ. Closing with Escape calls nothing, so the ratio shown stays as
// it was.
RatioWindow::RatioWindow(QWidget* owner) : QWidget(owner, Qt::Tool) {
    setWindowTitle(QStringLiteral("Ratio"));
    m_numerator = new QComboBox(this);
    m_numerator->setObjectName(QStringLiteral("numerator"));
    m_denominator = new QComboBox(this);
    m_denominator->setObjectName(QStringLiteral("denominator"));
    m_state = new QLabel(this);
    m_state->setObjectName(QStringLiteral("state"));
    m_state->setWordWrap(true);
    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_ok->setObjectName(QStringLiteral("ok"));
    m_ok->setDefault(true);
    m_none = new QPushButton(QStringLiteral("&No ratio"), this);
    m_none->setObjectName(QStringLiteral("none"));
    connect(m_ok, &QPushButton::clicked, this, &RatioWindow::choose);
    connect(m_none, &QPushButton::clicked, this, [this] {
        if (onChosen) {
            onChosen(std::nullopt);
        }
        close();
    });

    auto* fields = new QFormLayout;
    fields->addRow(QStringLiteral("&Numerator:"), m_numerator);
    fields->addRow(QStringLiteral("&Denominator:"), m_denominator);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_none);
    buttons->addWidget(m_ok);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addWidget(m_state);
    layout->addLayout(buttons);
    setMinimumWidth(260);
}

void RatioWindow::setChoice(const QStringList& meters, const std::optional<RatioMeters>& ratio) {
    for (QComboBox* list : {m_numerator, m_denominator}) {
        list->clear();
        list->addItems(meters);
    }
    // Unchosen, the second meter over the first: output over input, as a bench is usually set
    // up.
    m_numerator->setCurrentIndex(ratio ? int(ratio->numerator)
                                       : std::min(1, int(meters.size()) - 1));
    // With a single meter both lists stand on it, and choose refuses that pair; with none, both
    // indexes are -1, which it refuses too.
    m_denominator->setCurrentIndex(ratio ? int(ratio->denominator) : 0);
    // Only a ratio that is being shown can be taken away.
    m_none->setEnabled(ratio.has_value());
    // Removes the message left by an earlier refused choice.
    m_state->clear();
}

// The leading colons call the free function; without them the name would find this method, which
// hides it.
void RatioWindow::openBeside(const QWidget& owner) {
    ::openBeside(*this, owner, BesideEnd::Bottom);
    m_numerator->setFocus();
}

void RatioWindow::keyPressEvent(QKeyEvent* event) {
    // A plain QWidget has none of QDialog's handling of Return and Escape, so both keys are dealt
    // with here.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        choose();
    } else if (event->key() == Qt::Key_Escape) {
        close();
    } else {
        QWidget::keyPressEvent(event);
    }
}

void RatioWindow::choose() {
    if (m_numerator->currentIndex() < 0 || m_denominator->currentIndex() < 0 ||
        m_numerator->currentIndex() == m_denominator->currentIndex()) {
        m_state->setText(QStringLiteral("Choose two different meters."));
        return;
    }
    // The indexes are known not to be negative here, so the casts cannot wrap to huge numbers.
    const RatioMeters ratio{static_cast<std::size_t>(m_numerator->currentIndex()),
                            static_cast<std::size_t>(m_denominator->currentIndex())};
    if (onChosen) {
        onChosen(ratio);
    }
    close();
}

#include "moc_ratio_window.cpp"
