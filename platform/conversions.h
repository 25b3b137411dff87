// SPDX-License-Identifier: MIT
// The text/number conversions the form uses on typed fields and on what it shows the operator.
#pragma once

#include <QChar>
#include <QString>

// Leading spaces, a sign, then decimal digits or hexadecimal ones after "$", "x" or "0x"; nothing
// may follow. Throws EConvertError naming the text when it is no such number.
int StrToInt(const QString& text);
int StrToIntDef(const QString& text, int defaultValue);

// Spaces, a sign, digits with at most one decimalSeparator, an exponent, spaces; nothing else.
double StrToFloatDef(const QString& text, double defaultValue, QChar decimalSeparator);
double StrToFloatDef(const QString& text, double defaultValue);

// General format with 15 significant digits: "12.5", "0.00001", "1.5E-6", "1E20".
QString FloatToStr(double value, QChar decimalSeparator);
QString FloatToStr(double value);

// The decimal separator of the C library's LC_NUMERIC, which QApplication takes from the
// user's environment.
QChar userDecimalSeparator();
