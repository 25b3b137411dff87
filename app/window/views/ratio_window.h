// SPDX-License-Identifier: MIT
// View > Ratio: which meter of the bench over which, as coupling into a fibre or a window's
// transmission is judged; or no ratio.
#pragma once

#include "run_channels.h"

#include <QWidget>
#include <functional>
#include <optional>

class QComboBox;
class QLabel;
class QPushButton;

class RatioWindow : public QWidget {
    Q_OBJECT

public:
    explicit RatioWindow(QWidget* owner);

    // The bench's meters by port, in bench order, and the ratio now shown, if any.
    void setChoice(const QStringList& meters, const std::optional<RatioMeters>& ratio);
    void openBeside(const QWidget& owner);

    // OK with two different meters chosen, or "No ratio" (nothing).
    std::function<void(std::optional<RatioMeters> ratio)> onChosen;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void choose();

    QComboBox* m_numerator;
    QComboBox* m_denominator;
    QLabel* m_state;
    QPushButton* m_ok;
    QPushButton* m_none;
};
