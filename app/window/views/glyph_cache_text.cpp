// SPDX-License-Identifier: MIT
#include "glyph_cache_text.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>

// Draws one line of text against the right-hand edge from cached images, one for each character.
// An image is made the first time glyph is asked for it, whether for measuring or for painting, so
// the measured width and the drawn one agree. The cache holds for one font, one palette and one
// pixel density: changeEvent empties it for the first two, paintEvent for the third.
GlyphCacheText::GlyphCacheText(QWidget* parent) : QWidget(parent) {
    // Qt no longer clears the background before painting, so paintEvent has to fill the whole
    // widget itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void GlyphCacheText::setText(const QString& text) {
    if (text != m_text) {
        m_text = text;
        update();
    }
}

int GlyphCacheText::textWidth(const QString& text) {
    qreal width = 0;
    for (const QChar character : text) {
        width += glyph(character).deviceIndependentSize().width();
    }
    return qRound(width);
}

void GlyphCacheText::paintEvent(QPaintEvent* /*event*/) {
    // So does a move to a screen of another density.
    if (!m_glyphs.isEmpty() && m_glyphs.begin()->devicePixelRatio() != devicePixelRatioF()) {
        m_glyphs.clear();
    }
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
    // Text wider than the widget starts at a negative x, so it loses its leading characters and
    // keeps its end.
    qreal x = width() - textWidth(m_text);
    for (const QChar character : m_text) {
        const QPixmap& image = glyph(character);
        const QSizeF size = image.deviceIndependentSize();
        painter.drawPixmap(QPointF(x, (height() - size.height()) / 2), image);
        x += size.width();
    }
}

void GlyphCacheText::changeEvent(QEvent* event) {
    // A new font or colours make the drawn characters stale.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::PaletteChange) {
        m_glyphs.clear();
        update();
    }
    QWidget::changeEvent(event);
}

// The reference points into the hash and holds only until the next insertion or clearing, so a
// caller must be done with one image before asking for another.
const QPixmap& GlyphCacheText::glyph(QChar character) {
    const auto found = m_glyphs.constFind(character);
    if (found != m_glyphs.constEnd()) {
        return *found;
    }
    const QFontMetrics metrics(font());
    // Drawn at the screen's own resolution, so the digits stay sharp on a high-density screen.
    const qreal ratio = devicePixelRatioF();
    // The size is in device pixels: an advance of 20 and a height of 40 at a ratio of 1.5 make an
    // image of 30 by 60. The minimum of 1 keeps a character without width from giving a null
    // image, which could not be painted on.
    QPixmap image(
        QSizeF(std::max(metrics.horizontalAdvance(character), 1) * ratio, metrics.height() * ratio)
            .toSize());
    image.setDevicePixelRatio(ratio);
    image.fill(palette().color(QPalette::Window));
    QPainter painter(&image);
    painter.setFont(font());
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(0, metrics.ascent(), QString(character));
    painter.end();
    return *m_glyphs.insert(character, image);
}
