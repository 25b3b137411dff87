// SPDX-License-Identifier: MIT
// The holder of a device looked for through its sockets, one after the other.
#include "holder_search.h"

#include <QEventLoop>

namespace {

// A holder's hello comes at once; a socket that says nothing for this long serves nobody.
constexpr std::chrono::milliseconds kNamingWait{500};

} // namespace

HolderSearch::HolderSearch(const QString& devicePath, int portNumber, std::string requesterName,
                           std::chrono::milliseconds helloWait, JoinPurpose purpose,
                           const QString& systemFolder, std::function<void()> settled)
    : m_portNumber(portNumber), m_requesterName(std::move(requesterName)), m_helloWait(helloWait),
      m_purpose(purpose), m_paths(joinerSocketPaths(devicePath, systemFolder)) {
    m_next.setSingleShot(true);
    m_next.setInterval(0);
    QObject::connect(&m_next, &QTimer::timeout, [this] { step(); });
    step();
    m_settled = std::move(settled);
}

std::string HolderSearch::holderName() const {
    return m_state == State::Found ? m_candidate->holderName() : std::string();
}

std::unique_ptr<SharedMeter> HolderSearch::take() {
    if (m_state != State::Found) {
        return nullptr;
    }
    m_candidate->joinSettled = nullptr;
    return std::move(m_candidate);
}

void HolderSearch::step() {
    while (m_state == State::Searching) {
        if (m_candidate && !m_candidate->joined() && !m_candidate->holderGone()) {
            return;
        }
        if (m_candidate && m_candidate->joined()) {
            m_state = State::Found;
        } else if (m_paths.isEmpty()) {
            m_candidate.reset();
            m_state = State::NoneFound;
        } else {
            // A socket a holder left behind, or one that is not ours: the next place may serve.
            m_candidate = std::make_unique<SharedMeter>(m_paths.takeFirst(), m_portNumber,
                                                        m_requesterName, m_helloWait, m_purpose);
            m_candidate->joinSettled = [this] { m_next.start(); };
        }
    }
    if (m_settled) {
        m_settled();
    }
}

std::optional<MeterHolder> meterHolder(const QString& devicePath, const QString& systemFolder) {
    QEventLoop loop;
    // Any port number does: the meter is only asked who holds it.
    HolderSearch search(devicePath, 0, requesterNameFor("laserpower").name, kNamingWait,
                        JoinPurpose::Look, systemFolder, [&loop] { loop.quit(); });
    if (search.state() == HolderSearch::State::Searching) {
        loop.exec();
    }
    std::unique_ptr<SharedMeter> holder = search.take();
    if (!holder) {
        return std::nullopt;
    }
    holder->close();
    const HelloEvent hello = holder->hello();
    return MeterHolder{hello.holder, hello.holderProgram, hello.holderProcess,
                       holder->socketPath()};
}
