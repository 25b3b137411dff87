// SPDX-License-Identifier: MIT
// The ports a meter can be chosen from, put in a port list: the free ones at once, each busy one
// once the laserpower that holds it has said who it is, without the window waiting for it.
#pragma once

#include "combo_box.h"
#include "holder_search.h"
#include "port_map.h"
#include "port_refusal.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

class PortChoiceList {
public:
    // Holders are asked who they are as `requesterName`.
    PortChoiceList(TComboBox& list, PortMap& ports, std::string requesterName,
                   QString systemFolder = kSystemMeterSocketFolder);

    // Lists the ports afresh, those numbered in `leftOut` not at all, the first entry selected.
    // The holders of busy ports are asked meanwhile; each one that answers adds its port.
    void fill(const std::set<int>& leftOut = {});
    // The holders still being asked are given up, and the list stays as it is.
    void stopSearches();

    // A holder is still being asked, so the list may grow.
    bool searching() const;
    // Devices found but not listed so far, in the order found.
    const std::vector<UnofferedPort>& unoffered() const { return m_unoffered; }
    // Why the list lacks what it lacks, a sentence a line.
    QStringList explanation() const;

    // A port held by another laserpower was added to the list, in number order, after its holder
    // answered.
    std::function<void(int portNumber)> onSharedListed;
    // A busy port was found to have no laserpower to join after fill() returned, so that the
    // explanation fill() left did not name it.
    std::function<void(const UnofferedPort& port)> onUnofferedLate;

private:
    void nameHolder(const UnofferedPort& port);
    void holderNamed(const UnofferedPort& port, bool late);
    void listSharedPort(int number, const std::string& holder);

    TComboBox& m_list;
    PortMap& m_ports;
    std::string m_requesterName;
    QString m_systemFolder;
    std::vector<UnofferedPort> m_unoffered;
    bool m_leftSomeOut = false;
    // The holders of busy ports being asked who they are, by port number.
    std::map<int, std::unique_ptr<HolderSearch>> m_holderSearches;
};

// The port a chosen or typed entry stands for: its number part read as an integer, throwing
// EConvertError naming that part when it is none, and then only a port the device names map
// resolve; nothing for any other name, whatever was typed.
std::optional<int> portOfChoice(const QString& entry);
// What the operator is told of an entry that names no port.
QString namesNoPortText(const QString& entry);
