// SPDX-License-Identifier: MIT
// One line of text in a font too large for the painter's own glyph cache, which draws such text
// as outlines each time: each character is drawn once into an image of its own and the line is
// put together from those, so showing a new reading costs a few copies of small images.
#pragma once

#include <QHash>
#include <QPixmap>
#include <QWidget>

class GlyphCacheText : public QWidget {
public:
    explicit GlyphCacheText(QWidget* parent);

    QString text() const { return m_text; }
    // Repaints only when the text changes; it is drawn against the right-hand edge.
    void setText(const QString& text);
    // The width that `text` takes, for sizing the widget to the widest text it will show.
    int textWidth(const QString& text);

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    const QPixmap& glyph(QChar character);

    QString m_text;
    QHash<QChar, QPixmap> m_glyphs;
};
