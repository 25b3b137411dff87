// SPDX-License-Identifier: MIT
// The form: a main window whose size is given as the outer frame size, with a client area on
// which components sit at fixed positions.
#include "form.h"

#include "menu.h"

#include <QCloseEvent>
#include <QMenuBar>

namespace {

// Frame metrics of the desktop the window's layout was drawn for; they turn the outer sizes the
// layout names into client sizes.
constexpr int kTitleBarHeight = 19;
constexpr int kSizeableFrame = 4;
constexpr int kDialogFrame = 3;
// Qt's own value for no maximum, so setting it lifts the fixed size a dialog style has imposed.
constexpr int kUnlimited = QWIDGETSIZE_MAX;

} // namespace

TForm::TForm(TApplication& application)
    : m_application(application), m_clientArea(new QWidget(this)) {
    // Without this the plain child widget would not paint the colour setColor puts in its palette.
    m_clientArea->setAutoFillBackground(true);
    setCentralWidget(m_clientArea);
    // The quit event goes to the application object, not to this window, so only a filter
    // installed there lets eventFilter see it.
    QCoreApplication::instance()->installEventFilter(this);
}

void TForm::setWidth(int width) {
    m_width = width;
    applyGeometry();
}

void TForm::setHeight(int height) {
    m_height = height;
    applyGeometry();
}

// Changing the window flags hides a visible window, so its visibility is noted first and restored
// at the end, after the new frame's geometry is in place.
void TForm::setBorderStyle(TFormBorderStyle style) {
    const bool wasVisible = isVisible();
    m_borderStyle = style;
    if (style == TFormBorderStyle::bsDialog) {
        setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                       Qt::WindowCloseButtonHint);
    } else {
        setWindowFlags(Qt::Window);
    }
    // A dialog frame carries no menu bar.
    if (m_menu) {
        // Guarded by m_menu because menuBar() creates an empty bar when none has been set.
        menuBar()->setVisible(style == TFormBorderStyle::bsSizeable);
    }
    applyGeometry();
    if (wasVisible) {
        show();
    }
}

void TForm::setMinSize(int minWidth, int minHeight) {
    m_minWidth = minWidth;
    m_minHeight = minHeight;
    applyGeometry();
}

QSize TForm::sizeBeyondMinimum() const {
    // Both sizes are client sizes, so the frame cancels out; a negative difference counts as 0.
    return (size() - minimumSize()).expandedTo(QSize(0, 0));
}

void TForm::setColor(const QColor& color) {
    QPalette palette = m_clientArea->palette();
    palette.setColor(QPalette::Window, color);
    m_clientArea->setPalette(palette);
}

void TForm::setMenu(TMainMenu* menu) {
    m_menu = menu;
    setMenuBar(menu->bar());
    menuBar()->setVisible(m_borderStyle == TFormBorderStyle::bsSizeable);
}

bool TForm::MenuVisible() const {
    // isHidden tells whether the bar itself was hidden, so the answer holds even before the form
    // is shown.
    return m_menu && !menuBar()->isHidden();
}

int TForm::frameWidth() const {
    return m_borderStyle == TFormBorderStyle::bsDialog ? kDialogFrame : kSizeableFrame;
}

// Turns the outer sizes into client sizes: 800 by 600 gives 792 by 573 when sizeable (8 off for
// the frame, 19 for the title bar) and 794 by 575 as a dialog. A dialog is pinned by equal minimum
// and maximum.
void TForm::applyGeometry() {
    const int frame = frameWidth();
    const int clientWidth = std::max(0, m_width - 2 * frame);
    const int clientHeight = std::max(0, m_height - 2 * frame - kTitleBarHeight);
    if (m_borderStyle == TFormBorderStyle::bsDialog) {
        setMinimumSize(clientWidth, clientHeight);
        setMaximumSize(clientWidth, clientHeight);
        return;
    }
    setMinimumSize(m_minWidth > 0 ? m_minWidth - 2 * frame : 0,
                   m_minHeight > 0 ? m_minHeight - 2 * frame - kTitleBarHeight : 0);
    // The maximum must be lifted before the resize, or a size left pinned by the dialog style
    // would clamp it.
    setMaximumSize(kUnlimited, kUnlimited);
    resize(clientWidth, clientHeight);
}

void TForm::reportAfterThisEvent(std::exception_ptr error) {
    // Queued, so the error box opens from the event loop and not inside the failing handler; the
    // exception pointer keeps the error alive until then.
    QMetaObject::invokeMethod(
        this, [this, error] { m_application.HandleException(error); }, Qt::QueuedConnection);
}

// OnCloseQuery can veto first, then OnClose can still refuse with caNone, even while the
// application is quitting. The other actions all just accept the event.
void TForm::closeEvent(QCloseEvent* event) {
    bool canClose = true;
    if (OnCloseQuery && !m_applicationQuitting) {
        OnCloseQuery(this, canClose);
    }
    if (!canClose) {
        event->ignore();
        return;
    }
    TCloseAction action = TCloseAction::caHide;
    if (OnClose) {
        OnClose(this, action);
    }
    if (action == TCloseAction::caNone) {
        event->ignore();
        return;
    }
    event->accept();
}

void TForm::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    if (OnResize) {
        OnResize(this);
    }
}

bool TForm::eventFilter(QObject* watched, QEvent* event) {
    // The application takes its quit event before it closes the windows.
    if (watched == QCoreApplication::instance() && event->type() == QEvent::Quit) {
        m_applicationQuitting = true;
    }
    // The quit event is only noted, not consumed, so quitting goes on as usual.
    return QMainWindow::eventFilter(watched, event);
}
