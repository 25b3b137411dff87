// SPDX-License-Identifier: MIT
// Caption-only components: labels, framed static texts and panels.
#pragma once

#include <QFrame>
#include <QLabel>

class TLabel : public QLabel {
public:
    TLabel(const QString& caption, QWidget* parent) : QLabel(caption, parent) {}
    QString Caption() const { return text(); }
    void setCaption(const QString& caption) { setText(caption); }
};

// A static text with a single-line border; its caption is what the readouts write.
class TStaticText : public TLabel {
public:
    TStaticText(const QString& caption, QWidget* parent) : TLabel(caption, parent) {
        setFrameStyle(QFrame::Box | QFrame::Plain);
        setLineWidth(1);
        setAutoFillBackground(true);
    }
};

// A panel has a raised one-pixel bevel unless it is given another.
class TPanel : public QFrame {
public:
    explicit TPanel(QWidget* parent) : QFrame(parent) {
        setFrameStyle(QFrame::Panel | QFrame::Raised);
        setAutoFillBackground(true);
    }
};
