// SPDX-License-Identifier: MIT
// Puts the C library's numeric locale on a comma-decimal language for one test, as a German
// desktop session does once QApplication has read the environment.
#pragma once

#include <clocale>
#include <gtest/gtest.h>
#include <string>

class CommaLocale {
public:
    CommaLocale() {
        const char* current = std::setlocale(LC_NUMERIC, nullptr);
        m_previous = current ? current : "C";
        m_active = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
        EXPECT_TRUE(m_active)
            << "the de_DE.UTF-8 locale is missing; scripts/install-deps enables it";
    }
    ~CommaLocale() { std::setlocale(LC_NUMERIC, m_previous.c_str()); }
    CommaLocale(const CommaLocale&) = delete;
    CommaLocale& operator=(const CommaLocale&) = delete;

private:
    std::string m_previous;
    bool m_active = false;
};
