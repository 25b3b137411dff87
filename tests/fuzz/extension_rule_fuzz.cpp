// SPDX-License-Identifier: MIT
// Any chosen file name through the extension rule: the result ends in the extension, differs
// from the choice at most by it, and a completed name stays as it is.
#include "file_name.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString chosen = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    for (const QString& extension : {QStringLiteral(".txt"), QStringLiteral(".bmp")}) {
        const QString completed = completedFileName(chosen, extension);
        if (!completed.endsWith(extension) ||
            (completed != chosen && completed != chosen + extension) ||
            completedFileName(completed, extension) != completed) {
            std::abort();
        }
    }
    return 0;
}
