// SPDX-License-Identifier: MIT
// The form: a main window whose size is given as the outer frame size, with a client area on
// which components sit at fixed positions.
#pragma once

#include "application.h"
#include "events.h"

#include <QMainWindow>

class TMainMenu;

enum class TFormBorderStyle { bsDialog, bsSizeable };
enum class TCloseAction { caNone, caHide, caFree, caMinimize };

class TForm : public QMainWindow {
public:
    explicit TForm(TApplication& application);

    QString Caption() const { return windowTitle(); }
    void setCaption(const QString& caption) { setWindowTitle(caption); }

    // Outer size, frame and title bar included, as the operator's window manager would show it.
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    void setWidth(int width);
    void setHeight(int height);

    TFormBorderStyle BorderStyle() const { return m_borderStyle; }
    void setBorderStyle(TFormBorderStyle style);

    // The smallest outer size the operator can drag the window to; 0 means no limit.
    int MinWidth() const { return m_minWidth; }
    int MinHeight() const { return m_minHeight; }
    void setMinSize(int minWidth, int minHeight);
    // How much larger than its smallest size the window is now, enlarged or maximised.
    QSize sizeBeyondMinimum() const;

    void setColor(const QColor& color);
    QWidget* ClientArea() const { return m_clientArea; }
    void setMenu(TMainMenu* menu);
    bool MenuVisible() const;

    // Asked first when the window is closed, by the operator or from code; CanClose false keeps
    // it open. An application that is quitting closes its windows without asking.
    std::function<void(TObject* Sender, bool& CanClose)> OnCloseQuery;
    std::function<void(TObject* Sender, TCloseAction& Action)> OnClose;
    // After the window's size has changed, its client area included.
    TNotifyEvent OnResize;

protected:
    TApplication& application() const { return m_application; }

    // Binds a member handler so that it runs under the application's error guard.
    template <class Form> TNotifyEvent handler(void (Form::*member)(TObject*)) {
        return [this, member](TObject* sender) {
            m_application.dispatch([&] { (static_cast<Form*>(this)->*member)(sender); });
        };
    }

    // Binds a timer handler. What it throws is shown in the error box after the tick has
    // returned, so the box's own loop lets the timer go on ticking while it is open.
    template <class Form> TNotifyEvent tickHandler(void (Form::*member)(TObject*)) {
        return [this, member](TObject* sender) {
            continueTick([&] { (static_cast<Form*>(this)->*member)(sender); });
        };
    }

    // Runs the rest of a tick that waited for the line (a reply being read) under the same rule.
    template <class Step> void continueTick(Step&& step) {
        try {
            step();
        } catch (...) {
            reportAfterThisEvent(std::current_exception());
        }
    }

    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    // Shows the error in the error box once the current event has returned.
    void reportAfterThisEvent(std::exception_ptr error);

private:
    void applyGeometry();
    int frameWidth() const;

    TApplication& m_application;
    QWidget* m_clientArea;
    TMainMenu* m_menu = nullptr;
    TFormBorderStyle m_borderStyle = TFormBorderStyle::bsSizeable;
    int m_width = 0;
    int m_height = 0;
    int m_minWidth = 0;
    int m_minHeight = 0;
    // Quitting (QApplication::quit, as on a signal) closes every window; nobody may be there to
    // answer a question then.
    bool m_applicationQuitting = false;
};
