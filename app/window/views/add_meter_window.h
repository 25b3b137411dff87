// SPDX-License-Identifier: MIT
// File > Add meter: where the operator chooses the port of a meter to add to the bench, free or
// held by another laserpower, and sees why a choice could not be opened without leaving it.
#pragma once

#include "meter_socket_path.h"

#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>

class PortChoiceList;
class PortMap;
class QLabel;
class TButton;
class TComboBox;

class AddMeterWindow : public QWidget {
    Q_OBJECT

public:
    // Ports are listed from `ports`; the holders of busy ones are asked as `requesterName`.
    AddMeterWindow(QWidget* owner, PortMap& ports, std::string requesterName,
                   QString systemFolder = kSystemMeterSocketFolder);
    ~AddMeterWindow() override;

    // The operator chose the meter on port `portNumber`, one the port mapping resolves and not on
    // the bench, with OK or Enter.
    std::function<void(int portNumber)> onChosen;

    // Lists the ports afresh, those in `bench` left out, and shows the window beside `owner`, the
    // port field focused; only raises it while a meter chosen in it is being opened.
    void open(const QWidget& owner, const std::set<int>& bench);
    // The port the field names now: nothing when its text names none.
    std::optional<int> chosenPort() const;

    // The meter chosen, on port `portNumber`, is being opened: OK waits for the answer.
    void showOpening(int portNumber);
    // The meter on port `portNumber` was added: when it is the one chosen here, the window has
    // done its job and closes. Meters opened for others (the kept bench) leave it as it is.
    void showOpened(int portNumber);
    // The meter on port `portNumber` could not be opened, for the reason `why`: when it is the
    // one chosen here, the window says why, and another may be chosen.
    void showRefused(int portNumber, const QString& why);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void choose();
    // The state line and OK as the list, the field and the opening stand.
    void showState();

    TComboBox* m_ports;
    TButton* m_ok;
    TButton* m_cancel;
    QLabel* m_state;
    std::unique_ptr<PortChoiceList> m_choices;
    std::set<int> m_bench;
    // The port of the meter chosen here while it is being opened.
    std::optional<int> m_opening;
    // Why the last choice was not added; cleared by the next choice or listing.
    QString m_refusal;
};
