// SPDX-License-Identifier: MIT
#include "add_meter_window.h"

#include "button.h"
#include "combo_box.h"
#include "exceptions.h"
#include "port_choice_list.h"
#include "port_names.h"
#include "window_beside.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

AddMeterWindow::AddMeterWindow(QWidget* owner, PortMap& ports, std::string requesterName,
                               QString systemFolder)
    : QWidget(owner, Qt::Tool) {
    setWindowTitle(QStringLiteral("Add a meter"));

    m_ports = new TComboBox(this);
    m_ports->setObjectName(QStringLiteral("ports"));
    m_ports->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    m_ok = new TButton(QStringLiteral("OK"), this);
    m_ok->setObjectName(QStringLiteral("ok"));
    m_cancel = new TButton(QStringLiteral("Cancel"), this);
    m_cancel->setObjectName(QStringLiteral("cancel"));
    m_state = new QLabel(this);
    m_state->setObjectName(QStringLiteral("state"));
    m_state->setWordWrap(true);

    // Built after the combo box, which it holds by reference. As a member it is destroyed before
    // QWidget deletes the child widgets, so the list outlives it.
    m_choices = std::make_unique<PortChoiceList>(*m_ports, ports, std::move(requesterName),
                                                 std::move(systemFolder));
    // What the list lacks is said while it lacks everything, and may change as holders answer.
    m_choices->onSharedListed = [this](int) { showState(); };
    m_choices->onUnofferedLate = [this](const UnofferedPort&) { showState(); };
    connect(m_ports, &QComboBox::currentTextChanged, this, [this] { showState(); });
    // A typed port is chosen with Enter as a listed one is.
    connect(m_ports->lineEdit(), &QLineEdit::returnPressed, this, [this] { choose(); });
    m_ok->OnClick = [this](TObject*) { choose(); };
    m_cancel->OnClick = [this](TObject*) { close(); };

    auto* fields = new QFormLayout;
    fields->addRow(QStringLiteral("&Port:"), m_ports);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addWidget(m_state);
    layout->addLayout(buttons);
    setMinimumWidth(360);

    showState();
}

// Defined here because the header only declares PortChoiceList, and the unique_ptr needs the whole
// type to delete it.
AddMeterWindow::~AddMeterWindow() = default;

void AddMeterWindow::open(const QWidget& owner, const std::set<int>& bench) {
    // The list under a meter being opened stays as it was chosen from.
    if (!m_opening) {
        // Kept for choose(): a port left out of the list can still be typed.
        m_bench = bench;
        m_refusal.clear();
        m_choices->fill(bench);
        showState();
    }
    ::openBeside(*this, owner, BesideEnd::Top);
    activateWindow();
    m_ports->setFocus();
}

std::optional<int> AddMeterWindow::chosenPort() const {
    try {
        // Text whose number part is no integer throws, and a number the device names do not
        // resolve gives nothing. Callers see both as no port.
        return portOfChoice(m_ports->Text());
    } catch (const EConvertError&) {
        return std::nullopt;
    }
}

void AddMeterWindow::showOpening(int portNumber) {
    m_opening = portNumber;
    showState();
}

void AddMeterWindow::showOpened(int portNumber) {
    // An empty m_opening differs from every number, so this also returns when nothing chosen here
    // is being opened.
    if (m_opening != portNumber) {
        return;
    }
    m_opening.reset();
    m_refusal.clear();
    // Holders that have not answered yet must not go on adding ports to the list of a closed
    // window.
    m_choices->stopSearches();
    close();
    showState();
}

void AddMeterWindow::showRefused(int portNumber, const QString& why) {
    if (m_opening != portNumber) {
        return;
    }
    // Cleared before showState(), which puts an opening ahead of a refusal and would otherwise
    // hide the reason and keep OK disabled.
    m_opening.reset();
    m_refusal = why;
    showState();
}

void AddMeterWindow::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        // Closing does not cancel an opening: m_opening stays set, so open() brings the window
        // back with the same list and state.
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void AddMeterWindow::choose() {
    // Enter in the field obeys OK's state as a click does.
    if (!m_ok->isEnabled()) {
        return;
    }
    const std::optional<int> port = chosenPort();
    if (!port) {
        m_refusal = namesNoPortText(m_ports->Text());
    } else if (m_bench.contains(*port)) {
        m_refusal = QStringLiteral("%1 is on the bench already.").arg(portListName(*port));
    } else {
        m_refusal.clear();
    }
    showState();
    // Called last, after the state is shown, so that whatever the owner reports from inside the
    // call, through showOpening() or showRefused(), is not overwritten here.
    if (port && m_refusal.isEmpty() && onChosen) {
        onChosen(*port);
    }
}

void AddMeterWindow::showState() {
    QString state;
    // The first that applies is shown: the opening, the refusal, then why the list is empty. With
    // ports listed and neither of the others, the line is blank.
    if (m_opening) {
        state = QStringLiteral("Opening %1…").arg(portListName(*m_opening));
    } else if (!m_refusal.isEmpty()) {
        state = m_refusal;
    } else if (m_ports->count() == 0) {
        state = m_choices->searching()
                    ? QStringLiteral("Asking the programs that hold busy ports who they are…")
                    : m_choices->explanation().join(QLatin1Char('\n'));
    }
    m_state->setText(state);
    // Text alone is enough, listed or not, so a port can be typed while the list is empty.
    m_ok->setEnabled(!m_opening && !m_ports->Text().trimmed().isEmpty());
}

// Qt's meta-object code for this class, generated from its header.
#include "moc_add_meter_window.cpp"
