// SPDX-License-Identifier: MIT
// The ports a meter can be chosen from, put in a port list.
#include "port_choice_list.h"

#include "conversions.h"
#include "port_listing.h"
#include "port_names.h"

#include <algorithm>
#include <chrono>

namespace {

// A holder's hello comes at once; a socket that says nothing for this long serves nobody.
constexpr std::chrono::milliseconds kNamingWait{500};

int listedPortNumber(const QString& itemText) {
    return portNumberPart(withoutSharedMark(itemText)).toInt();
}

} // namespace

PortChoiceList::PortChoiceList(TComboBox& list, PortMap& ports, std::string requesterName,
                               QString systemFolder)
    : m_list(list), m_ports(ports), m_requesterName(std::move(requesterName)),
      m_systemFolder(std::move(systemFolder)) {}

void PortChoiceList::fill(const std::set<int>& leftOut) {
    m_list.Clear();
    m_unoffered.clear();
    m_holderSearches.clear();
    m_leftSomeOut = false;
    // Adapters plugged in since the program started are listed too.
    for (const ListedPort& port : listedPorts(m_ports)) {
        if (leftOut.contains(port.number)) {
            m_leftSomeOut = true;
        } else if (port.access.result == PortAccess::Result::Free) {
            m_list.addItem(portListName(port.number));
        } else if (port.access.result == PortAccess::Result::Busy) {
            nameHolder(port.unoffered());
        } else {
            m_unoffered.push_back(port.unoffered());
        }
    }
    if (m_list.count() > 0) {
        m_list.setItemIndex(0);
    }
}

void PortChoiceList::stopSearches() {
    m_holderSearches.clear();
}

bool PortChoiceList::searching() const {
    return std::ranges::any_of(m_holderSearches, [](const auto& entry) {
        return entry.second->state() == HolderSearch::State::Searching;
    });
}

QStringList PortChoiceList::explanation() const {
    // Devices left out are known to whoever left them out; "none found" would not be true.
    if (m_unoffered.empty() && m_leftSomeOut) {
        return {QStringLiteral("Every serial device found is on the bench already. Plug in "
                               "another meter, type its port (such as COM1) and press OK again.")};
    }
    return unofferedPortsExplanation(m_unoffered);
}

// A busy port is offered when a laserpower holds it, once that one has answered; the window goes
// on meanwhile.
void PortChoiceList::nameHolder(const UnofferedPort& port) {
    const auto [entry, added] = m_holderSearches.insert_or_assign(
        port.number, std::make_unique<HolderSearch>(port.devicePath, port.number, m_requesterName,
                                                    kNamingWait, JoinPurpose::Look, m_systemFolder,
                                                    [this, port] { holderNamed(port, true); }));
    if (entry->second->state() != HolderSearch::State::Searching) {
        holderNamed(port, false);
    }
}

void PortChoiceList::holderNamed(const UnofferedPort& port, bool late) {
    const HolderSearch& search = *m_holderSearches.at(port.number);
    if (search.state() == HolderSearch::State::Found) {
        listSharedPort(port.number, search.holderName());
        return;
    }
    m_unoffered.push_back(port);
    if (late && onUnofferedLate) {
        onUnofferedLate(port);
    }
}

void PortChoiceList::listSharedPort(int number, const std::string& holder) {
    int index = 0;
    while (index < m_list.count() && listedPortNumber(m_list.itemText(index)) < number) {
        ++index;
    }
    const bool wasEmpty = m_list.count() == 0;
    m_list.insertItem(index, sharedPortListName(number));
    m_list.setItemData(index, QStringLiteral("Held by %1").arg(QString::fromStdString(holder)),
                       Qt::ToolTipRole);
    if (wasEmpty && m_list.Text().isEmpty()) {
        m_list.setItemIndex(0);
    }
    if (onSharedListed) {
        onSharedListed(number);
    }
}

std::optional<int> portOfChoice(const QString& entry) {
    const QString chosen = withoutSharedMark(entry);
    const int number = StrToInt(portNumberPart(chosen));
    return portNumberOfDeviceName(portDeviceName(number, chosen));
}

QString namesNoPortText(const QString& entry) {
    return QStringLiteral("%1 names no port. Choose one in the list or type one such as COM3.")
        .arg(entry.trimmed());
}
